// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/hash_step.h"

#include "cli/exit_status.h"
#include "cli/hash_progress.h"
#include "generator/wipe.h"
#include "hash/job_pool.h"
#include "hash/memory_bound.h"
#include "hash/scram_verifier.h"
#include "text/windows1252.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace keswold::cli {
namespace {

// It returns the status it is given, so callers can write `return fail(...)`.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "keswold-cli: %s\n", message.c_str());
    return status;
}

// The jobs asked for, no more than there are passwords, and fewer where the
// memory available holds fewer of `perJob`; said when it is fewer.
int jobsForMemory(const std::string& method, int asked, std::uint64_t perJob,
                  std::size_t passwords) {
    // The asked count is raised to at least 1 and capped at the number of passwords, but never
    // below 1. Asking for 16 jobs with 5 passwords gives 5; asking with 0 passwords gives 1.
    const int wanted = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(asked, 1)), std::max<std::size_t>(passwords, 1)));
    const auto available = hash::availableMemory();
    const int jobs = hash::jobsWithinMemory(wanted, perJob, available);
    // The message appears only when jobsWithinMemory lowered the count. Sizes are shifted right by
    // 20 bits, so MiB are rounded down.
    if (jobs < wanted)
        std::fprintf(stderr,
                     "keswold-cli: %s takes %llu MiB a job and %llu MiB of memory is available: "
                     "%d jobs instead of %d\n",
                     method.c_str(), static_cast<unsigned long long>(perJob >> 20),
                     static_cast<unsigned long long>(*available >> 20), jobs, wanted);
    return jobs;
}

int jobsAsked(const CliOptions& options) {
    // A --jobs of 0 or less means one job per online core.
    return options.jobs > 0 ? options.jobs : hash::onlineCores();
}

// "--OPTION for METHOD wants a whole number from LEAST to MOST, not VALUE"
int outOfRange(const std::string& option, const std::string& method, unsigned long long least,
               unsigned long long most, unsigned long long value) {
    return fail(kUsageError, option + " for " + method + " wants a whole number from " +
                                 std::to_string(least) + " to " + std::to_string(most) + ", not " +
                                 std::to_string(value));
}

// argon2id: libsodium's bounds, and as many jobs as the memory available holds.
int planArgon2(const CliOptions& options, HashPlan& plan) {
    using namespace hash;
    // A cost of 0 means --hash-cost was not given; it skips the range check and goes into the
    // request as 0. The same holds for --hash-memory.
    if (options.hashCost != 0 &&
        (options.hashCost < argon2LeastPasses() || options.hashCost > argon2MostPasses()))
        return outOfRange("--hash-cost", "argon2id", argon2LeastPasses(), argon2MostPasses(),
                          options.hashCost);
    if (options.hashMemory != 0 &&
        (options.hashMemory < argon2LeastMebibytes() || options.hashMemory > argon2MostMebibytes()))
        return outOfRange("--hash-memory", "argon2id", argon2LeastMebibytes(),
                          argon2MostMebibytes(), options.hashMemory);
    Argon2Request request{.passes = options.hashCost, .mebibytes = options.hashMemory};
    // The memory check runs only when availableMemory has a value; without one, any size passes
    // here.
    const std::size_t each = argon2BytesPerJob(request);
    const std::optional<std::uint64_t> available = availableMemory();
    // Even one job would push the machine into swap, or be killed for memory.
    if (available && each > *available)
        return fail(kFileError, "argon2id with " + std::to_string(each >> 20) +
                                    " MiB for each hash needs more memory than the system has "
                                    "available (" +
                                    std::to_string(*available >> 20) +
                                    " MiB); give less with --hash-memory");
    // Jobs are set after the memory check; hashPasswords lowers them again to fit the memory free
    // at hashing time.
    request.jobs = jobsAsked(options);
    plan.argon2 = request;
    return kDone;
}

constexpr const char* kScram = "scram-sha-256";

// PostgreSQL runs SASLprep over a password before hashing it at login, and
// where SASLprep would change or refuse a password the server's bytes and
// ours could differ: printable ASCII, which SASLprep leaves alone, is all
// this method takes.
constexpr const char* kScramAscii =
    "--hash scram-sha-256 takes passwords of printable ASCII only (PostgreSQL's SASLprep "
    "would change or refuse others, and the login could fail)";

int planScram(const CliOptions& options, HashPlan& plan) {
    // The library is loaded while planning, so a missing libcrypto is a file error from
    // planHashing itself.
    plan.scram = std::make_unique<hash::CryptoLibrary>();
    if (!plan.scram->loaded())
        return fail(kFileError, "--hash scram-sha-256: " + plan.scram->error());
    // Only generated passwords with --extended are refused here. Passphrases are checked one by
    // one in hashPasswords with scramTakes.
    if (!options.passphrase && options.classes.extended)
        return fail(kUsageError, std::string(kScramAscii) + ": leave out --extended");
    // planHashing returns before its longestBytes check for this method, so longestPassword 0
    // never limits scram-sha-256. A cost of 0 becomes kScramIterations.
    plan.request = {.method = {.name = kScram,
                               .prefix = "SCRAM-SHA-256$",
                               .leastCost = 1,
                               .mostCost = 999999999,
                               .longestPassword = 0,
                               .defaultCost = hash::kScramIterations},
                    .cost = options.hashCost != 0 ? options.hashCost : hash::kScramIterations,
                    .jobs = jobsAsked(options)};
    return kDone;
}

} // namespace

// argon2id and scram-sha-256 are matched by name before libxcrypt is opened, and every other name
// goes to resolveMethod. Without --hash, the plan stays empty and hashing() is false.
int planHashing(const CliOptions& options, std::size_t longestBytes, HashPlan& plan) {
    if (!options.hash)
        return kDone;
    if (*options.hash == "argon2id")
        return planArgon2(options, plan);
    if (*options.hash == kScram)
        return planScram(options, plan);
    plan.library = std::make_unique<hash::CryptLibrary>();
    if (!plan.library->loaded())
        return fail(kFileError, "--hash: " + plan.library->error());
    std::string error;
    const auto method = hash::resolveMethod(*plan.library, *options.hash, error);
    if (!method)
        return fail(kFileError, "--hash default: " + error);
    const hash::HashMethod& m = *method;
    // Unlike scram-sha-256, a cost of 0 stays 0 in the request for crypt(3) methods.
    if (options.hashCost != 0 && (options.hashCost < m.leastCost || options.hashCost > m.mostCost))
        return outOfRange("--hash-cost", m.name, m.leastCost, m.mostCost, options.hashCost);
    // Passwords longer than the method reads are refused, not cut short.
    if (longestBytes > m.longestPassword)
        return fail(kUsageError, std::string(m.name) + " reads only the first " +
                                     std::to_string(m.longestPassword) +
                                     " bytes of a password, and these can take " +
                                     std::to_string(longestBytes) +
                                     " in UTF-8: make them shorter or choose another --hash");
    plan.request = {.method = m, .cost = options.hashCost, .jobs = jobsAsked(options)};
    // Apache checks bcrypt's $2y$ itself (the same hash as $2b$ in libxcrypt),
    // and its own htpasswd writes that.
    if (options.format == Format::Htpasswd && std::string_view(m.prefix) == "$2b$")
        plan.request.method.prefix = "$2y$";
    return kDone;
}

int hashPasswords(const HashPlan& plan, const std::vector<std::string>& passwords,
                  std::vector<std::string>& hashes) {
    // Every password is checked before any hashing starts, so a refusal leaves `hashes` untouched.
    if (plan.scram)
        for (const std::string& password : passwords)
            if (!hash::scramTakes(password))
                return fail(kUsageError, std::string(kScramAscii) +
                                             ": choose a --wordlist and --separator of "
                                             "printable ASCII");
    // The form a login receives: reserved whole, so that no regrowth leaves a
    // copy of a password behind unwiped.
    std::vector<std::string> typedForm;
    const WipeOnExit wipe(typedForm);
    typedForm.reserve(passwords.size());
    for (const std::string& password : passwords)
        typedForm.push_back(utf8OfWindows1252(password));
    // Progress is passed by std::ref so the batch updates this one object. Its destructor clears
    // the line on every return below.
    HashProgress progress(passwords.size());
    hash::HashedBatch made;
    // The branches follow one order, argon2 then scram then crypt, and planHashing sets at most
    // one of them. Argon2 and crypt jobs are fitted to memory here, while scram keeps the planned
    // jobs unchanged.
    if (plan.argon2) {
        hash::Argon2Request request = *plan.argon2;
        request.jobs = jobsForMemory("argon2id", request.jobs, hash::argon2BytesPerJob(request),
                                     passwords.size());
        made = hash::argon2idBatch(typedForm, request, std::ref(progress));
    } else if (plan.scram) {
        made = hash::scramBatch(*plan.scram, typedForm, plan.request.cost, plan.request.jobs,
                                std::ref(progress));
    } else {
        hash::HashRequest request = plan.request;
        request.jobs =
            jobsForMemory(request.method.name, request.jobs,
                          hash::memoryPerJob(request.method, request.cost), passwords.size());
        made = hash::hashBatch(*plan.library, typedForm, request, std::ref(progress));
    }
    // A batch that reports an error gives a file error and leaves `hashes` as it was.
    if (!made.error.empty())
        return fail(kFileError, made.error);
    hashes = std::move(made.hashes);
    return kDone;
}

} // namespace keswold::cli
