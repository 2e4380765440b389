// SPDX-License-Identifier: GPL-3.0-or-later

#include "hash/hash_batch.h"

#include "hash/job_pool.h"
#include "hash/memory_bound.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace keswold::hash {
namespace {

// crypt_rn's working space, wiped when it is given up: it held passwords.
struct Workspace {
    crypt_data data{};
    // sodium_memzero is not dropped as a dead store, so the data is zeroed before the memory is
    // freed.
    ~Workspace() { sodium_memzero(&data, sizeof data); }
};

std::string reason(const char* what) {
    // This reads errno, so it must be called before anything else can change it; when errno is 0
    // the message is `what` alone.
    return std::string(what) + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
}

} // namespace

std::optional<HashMethod> resolveMethod(const CryptLibrary& library, std::string_view name,
                                        std::string& error) {
    if (name != "default")
        return methodNamed(name);
    const char* preferred = library.preferredMethod();
    // The library may prefer no method (null) or one with no known prefix; both give nullopt with
    // error set.
    const auto method = preferred ? methodWithPrefix(preferred) : std::nullopt;
    if (!method)
        error = std::string("the system's preferred hash method ") +
                (preferred ? preferred : "(none)") + " is not one keswold-cli offers";
    return method;
}

HashedBatch makeSettings(const CryptLibrary& library, const HashRequest& request,
                         std::size_t count) {
    HashedBatch made;
    made.hashes.reserve(count);
    std::unordered_set<std::string> seen;
    seen.reserve(count);
    const unsigned long cost = request.cost != 0 ? request.cost : request.method.defaultCost;
    // A repeat is all but impossible (128 bits of salt); one is drawn again,
    // and a source that keeps repeating is a fault.
    for (int repeats = 0; made.hashes.size() < count;) {
        char setting[CRYPT_GENSALT_OUTPUT_SIZE];
        // Cleared so that reason() names only this call's failure.
        errno = 0;
        // No random bytes given: libxcrypt takes them from the system's source.
        if (!library.gensalt(request.method.prefix, cost, nullptr, 0, setting, sizeof setting)) {
            made.error = reason((std::string("cannot make a ") + request.method.name +
                                 " salt with cost " + std::to_string(cost))
                                    .c_str());
            return made;
        }
        // A setting is kept only when no earlier one matched it exactly; a repeat is dropped and
        // drawn again.
        if (!seen.emplace(setting).second) {
            if (++repeats > 3) {
                made.error = "the system's random source repeats itself";
                return made;
            }
            continue;
        }
        made.hashes.emplace_back(setting);
    }
    return made;
}

HashedBatch hashBatch(const CryptLibrary& library, const std::vector<std::string>& passwords,
                      const HashRequest& request,
                      const std::function<void(std::size_t done)>& progress) {
    // Each setting sits in its password's slot and is the salt the hash is made from, so settings
    // must come first and match the passwords in number.
    HashedBatch batch = makeSettings(library, request, passwords.size());
    if (!batch.error.empty())
        return batch;
    const int jobs = std::max(1, request.jobs);
    // There is one workspace per job, made on that job's first piece and wiped by ~Workspace when
    // the vector goes out of scope.
    std::vector<std::unique_ptr<Workspace>> spaces(static_cast<std::size_t>(jobs));
    // Each job has its own slot, so no two jobs write the same fault and no atomic is needed.
    std::vector<int> faults(static_cast<std::size_t>(jobs), 0);
    const bool made = runPieces(
        passwords.size(), jobs,
        [&](std::size_t piece, int job) {
            auto& space = spaces[static_cast<std::size_t>(job)];
            if (!space)
                space = std::make_unique<Workspace>();
            errno = 0;
            // batch.hashes[piece] still holds the setting here; the result points into this job's
            // workspace, so it is copied into the slot before the job's next call reuses that
            // space.
            const char* hashed = library.hash(passwords[piece].c_str(), batch.hashes[piece].c_str(),
                                              &space->data, sizeof space->data);
            // A failure is a null pointer, or a string starting with '*'.
            if (!hashed || hashed[0] == '*') {
                faults[static_cast<std::size_t>(job)] = errno != 0 ? errno : EINVAL;
                return false;
            }
            batch.hashes[piece] = hashed;
            return true;
        },
        progress ? progress : [](std::size_t) {});
    if (!made) {
        // The last nonzero fault in job order wins; EINVAL stands when no job recorded one.
        int fault = EINVAL;
        for (const int f : faults)
            fault = f != 0 ? f : fault;
        batch.hashes.clear();
        batch.error = std::string("cannot hash with ") + request.method.name + ": ";
        // libxcrypt says EINVAL where yescrypt could not get its memory; a
        // setting the library made itself can fail for nothing else.
        const std::uint64_t perJob = memoryPerJob(request.method, request.cost);
        // EINVAL is taken for ENOMEM only when memoryPerJob() is nonzero for this method and cost.
        if (fault == EINVAL && perJob != 0)
            fault = ENOMEM;
        batch.error += fault == ENOMEM ? "out of memory" : std::strerror(fault);
        if (fault == ENOMEM && perJob != 0)
            batch.error += " (each job takes " + std::to_string(perJob >> 20) +
                           " MiB; fewer --jobs or a lower --hash-cost take less)";
    }
    return batch;
}

} // namespace keswold::hash
