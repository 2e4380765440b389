// SPDX-License-Identifier: GPL-3.0-or-later

#include "hash/argon2id.h"

#include "hash/job_pool.h"

#include <sodium.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace keswold::hash {
namespace {

// Dividing by a whole MiB rounds down and multiplying rounds up, so the bounds below stay within
// libsodium's byte limits.
constexpr unsigned long long kMebibyte = 1024 * 1024;

// The salt of a PHC string: the field before the last.
std::string_view saltOf(std::string_view made) {
    // In "$argon2id$v=19$m=65536,t=2,p=1$SALT$HASH" the last '$' opens HASH, and the '$' found
    // before it opens SALT, so the text between them is the salt alone.
    const std::size_t last = made.rfind('$');
    const std::size_t before = made.rfind('$', last - 1);
    return made.substr(before + 1, last - before - 1);
}

} // namespace

unsigned long long argon2LeastPasses() {
    return crypto_pwhash_argon2id_OPSLIMIT_MIN;
}

unsigned long long argon2MostPasses() {
    return crypto_pwhash_argon2id_OPSLIMIT_MAX;
}

unsigned long long argon2LeastMebibytes() {
    // Rounded up so the least whole MiB offered never falls below libsodium's minimum; any minimum
    // from 1 byte to 1 MiB gives 1.
    return (crypto_pwhash_argon2id_MEMLIMIT_MIN + kMebibyte - 1) / kMebibyte;
}

unsigned long long argon2MostMebibytes() {
    // Rounded down so the most whole MiB offered never passes libsodium's maximum.
    return crypto_pwhash_argon2id_MEMLIMIT_MAX / kMebibyte;
}

unsigned long long argon2Passes(const Argon2Request& request) {
    return request.passes != 0 ? request.passes : crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
}

std::size_t argon2MemoryBytes(const Argon2Request& request) {
    // A request of 64 MiB gives 64 × 1048576 = 67108864 bytes.
    return request.mebibytes != 0 ? static_cast<std::size_t>(request.mebibytes * kMebibyte)
                                  : crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
}

std::size_t argon2BytesPerJob(const Argon2Request& request) {
    return argon2MemoryBytes(request);
}

HashedBatch argon2idBatch(const std::vector<std::string>& passwords, const Argon2Request& request,
                          const std::function<void(std::size_t done)>& progress) {
    HashedBatch batch;
    batch.hashes.resize(passwords.size());
    const unsigned long long passes = argon2Passes(request);
    const std::size_t memory = argon2MemoryBytes(request);
    // libsodium draws each salt from the system's source (randombytes_buf).
    std::atomic<int> fault{0};
    // Jobs may fail at the same time, so fault is atomic and ends holding whichever errno was
    // stored last.
    const bool made = runPieces(
        passwords.size(), std::max(1, request.jobs),
        [&](std::size_t piece, int) {
            char out[crypto_pwhash_argon2id_STRBYTES];
            const std::string& password = passwords[piece];
            // Cleared first so that a failure which sets no errno is told apart and reported as
            // EINVAL.
            errno = 0;
            if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), passes, memory) !=
                0) {
                fault = errno != 0 ? errno : EINVAL;
                return false;
            }
            // The vector was sized up front, so each job writes only its own slot and nothing
            // reallocates under another job.
            batch.hashes[piece] = out;
            return true;
        },
        progress ? progress : [](std::size_t) {});
    if (!made) {
        batch.hashes.clear();
        batch.error = "cannot hash with argon2id in " + std::to_string(memory / kMebibyte) +
                      " MiB: " + std::strerror(fault);
        return batch;
    }
    // 128 bits of salt: a repeat means a broken source.
    std::unordered_set<std::string_view> salts;
    // The views point into batch.hashes, so the loop stops as soon as those strings are cleared.
    for (const std::string& hash : batch.hashes)
        if (!salts.insert(saltOf(hash)).second) {
            batch.hashes.clear();
            batch.error = "the system's random source repeats itself";
            break;
        }
    return batch;
}

} // namespace keswold::hash
