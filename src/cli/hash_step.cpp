#include "cli/hash_step.h"

#include "cli/exit_status.h"
#include "cli/hash_progress.h"
#include "generator/wipe.h"
#include "hash/job_pool.h"
#include "hash/memory_bound.h"
#include "text/windows1252.h"

#include <cstdio>
#include <functional>

namespace keswold::cli {
namespace {

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "keswold-cli: %s\n", message.c_str());
    return status;
}

// The password as the people's file shows it: its bytes, or their UTF-8.
std::string typed(const std::string& password, bool utf8) {
    if (!utf8)
        return password;
    std::string text;
    for (const char c : password) {
        char bytes[3];
        text.append(bytes, utf8OfWindows1252(static_cast<unsigned char>(c), bytes));
    }
    return text;
}

int jobsAsked(const CliOptions& options) {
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
    if (options.hashCost != 0 &&
        (options.hashCost < argon2LeastPasses() || options.hashCost > argon2MostPasses()))
        return outOfRange("--hash-cost", "argon2id", argon2LeastPasses(), argon2MostPasses(),
                          options.hashCost);
    if (options.hashMemory != 0 &&
        (options.hashMemory < argon2LeastMebibytes() || options.hashMemory > argon2MostMebibytes()))
        return outOfRange("--hash-memory", "argon2id", argon2LeastMebibytes(),
                          argon2MostMebibytes(), options.hashMemory);
    Argon2Request request{.passes = options.hashCost, .mebibytes = options.hashMemory};
    const std::size_t each = argon2BytesPerJob(request);
    const std::optional<std::size_t> available = availableBytesNow();
    // Even one job would push the machine into swap, or be killed for memory.
    if (available && each > *available)
        return fail(kFileError, "argon2id with " + std::to_string(each >> 20) +
                                    " MiB for each hash needs more memory than the system has "
                                    "available (" +
                                    std::to_string(*available >> 20) +
                                    " MiB); give less with --hash-memory");
    request.jobs = jobsWithinMemory(jobsAsked(options), each, available);
    plan.argon2 = request;
    plan.utf8 = options.utf8 || options.format == Format::Json;
    return kDone;
}

} // namespace

int planHashing(const CliOptions& options, int length, HashPlan& plan) {
    if (!options.hash)
        return kDone;
    if (*options.hash == "argon2id")
        return planArgon2(options, plan);
    plan.library = std::make_unique<hash::CryptLibrary>();
    if (!plan.library->loaded())
        return fail(kFileError, "--hash: " + plan.library->error());
    std::string error;
    const auto method = hash::resolveMethod(*plan.library, *options.hash, error);
    if (!method)
        return fail(kFileError, "--hash default: " + error);
    const hash::HashMethod& m = *method;
    if (options.hashCost != 0 && (options.hashCost < m.leastCost || options.hashCost > m.mostCost))
        return outOfRange("--hash-cost", m.name, m.leastCost, m.mostCost, options.hashCost);
    plan.utf8 = options.utf8 || options.format == Format::Json;
    // A code of 128 and above takes up to 3 bytes of UTF-8.
    const bool wide = plan.utf8 && options.classes.extended;
    if (static_cast<std::size_t>(length) * (wide ? 3 : 1) > m.longestPassword)
        return fail(kUsageError, std::string(m.name) + " reads only the first " +
                                     std::to_string(m.longestPassword) +
                                     " bytes of a password: make them shorter or choose "
                                     "another --hash");
    plan.request = {.method = m, .cost = options.hashCost, .jobs = jobsAsked(options)};
    // Apache checks bcrypt's $2y$ itself (the same hash as $2b$ in libxcrypt),
    // and its own htpasswd writes that.
    if (options.format == Format::Htpasswd && std::string_view(m.prefix) == "$2b$")
        plan.request.method.prefix = "$2y$";
    return kDone;
}

int hashPasswords(const HashPlan& plan, const std::vector<std::string>& passwords,
                  std::vector<std::string>& hashes) {
    std::vector<std::string> typedForm;
    const WipeOnExit wipe(typedForm);
    if (plan.utf8)
        for (const std::string& password : passwords)
            typedForm.push_back(typed(password, true));
    HashProgress progress(passwords.size());
    const std::vector<std::string>& hashed = plan.utf8 ? typedForm : passwords;
    hash::HashedBatch made =
        plan.argon2 ? hash::argon2idBatch(hashed, *plan.argon2, std::ref(progress))
                    : hash::hashBatch(*plan.library, hashed, plan.request, std::ref(progress));
    if (!made.error.empty())
        return fail(kFileError, made.error);
    hashes = std::move(made.hashes);
    return kDone;
}

} // namespace keswold::cli
