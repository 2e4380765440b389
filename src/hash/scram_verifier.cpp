// SPDX-License-Identifier: GPL-3.0-or-later

#include "hash/scram_verifier.h"

#include "hash/job_pool.h"
#include "text/base64.h"

#include <sodium.h>

#include <array>
#include <climits>

namespace keswold::hash {
namespace {

constexpr std::size_t kKeyBytes = 32; // SHA-256

// The salted password and the keys made from it held passwords' secrets:
// wiped when done.
struct Keys {
    std::array<unsigned char, kKeyBytes> salted{}, client{}, stored{}, server{};
    ~Keys() {
        sodium_memzero(salted.data(), salted.size());
        sodium_memzero(client.data(), client.size());
    }
};

} // namespace

bool scramTakes(std::string_view password) {
    for (const char c : password)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

std::string scramVerifier(const CryptoLibrary& library, std::string_view password,
                          const unsigned char* salt, unsigned long iterations) {
    if (password.size() > INT_MAX || iterations > INT_MAX)
        return {};
    const auto* sha256 = library.sha256();
    Keys keys;
    unsigned int length = 0;
    const auto hmac = [&](std::string_view text, std::array<unsigned char, kKeyBytes>& into) {
        return library.hmac(sha256, keys.salted.data(), kKeyBytes,
                            reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                            into.data(), &length) != nullptr &&
               length == kKeyBytes;
    };
    if (library.pbkdf2(password.data(), static_cast<int>(password.size()), salt, kScramSaltBytes,
                       static_cast<int>(iterations), sha256, kKeyBytes, keys.salted.data()) != 1 ||
        !hmac("Client Key", keys.client) || !hmac("Server Key", keys.server) ||
        !library.sha256Of(keys.client.data(), kKeyBytes, keys.stored.data()))
        return {};
    return "SCRAM-SHA-256$" + std::to_string(iterations) + ":" + base64(salt, kScramSaltBytes) +
           "$" + base64(keys.stored.data(), kKeyBytes) + ":" +
           base64(keys.server.data(), kKeyBytes);
}

HashedBatch scramBatch(const CryptoLibrary& library, const std::vector<std::string>& passwords,
                       unsigned long iterations, int jobs,
                       const std::function<void(std::size_t done)>& progress) {
    HashedBatch batch;
    batch.hashes.resize(passwords.size());
    // 128 bits of salt each: two alike are not to be expected from the
    // system's source.
    std::vector<unsigned char> salts(passwords.size() * kScramSaltBytes);
    randombytes_buf(salts.data(), salts.size());
    const bool made = runPieces(
        passwords.size(), std::max(1, jobs),
        [&](std::size_t piece, int) {
            batch.hashes[piece] = scramVerifier(library, passwords[piece],
                                                salts.data() + piece * kScramSaltBytes, iterations);
            return !batch.hashes[piece].empty();
        },
        progress ? progress : [](std::size_t) {});
    if (!made) {
        batch.hashes.clear();
        batch.error = "cannot hash with scram-sha-256: libcrypto failed";
    }
    return batch;
}

} // namespace keswold::hash
