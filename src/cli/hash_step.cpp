#include "cli/hash_step.h"

#include "cli/exit_status.h"
#include "cli/hash_progress.h"
#include "generator/wipe.h"
#include "hash/job_pool.h"
#include "hash/scram_verifier.h"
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

constexpr const char* kScram = "scram-sha-256";

// PostgreSQL runs SASLprep over a password before hashing it at login, and
// where SASLprep would change or refuse a password the server's bytes and
// ours could differ: printable ASCII, which SASLprep leaves alone, is all
// this method takes.
constexpr const char* kScramAscii =
    "--hash scram-sha-256 takes passwords of printable ASCII only (PostgreSQL's SASLprep "
    "would change or refuse others, and the login could fail)";

int planScram(const CliOptions& options, HashPlan& plan) {
    plan.scram = std::make_unique<hash::CryptoLibrary>();
    if (!plan.scram->loaded())
        return fail(kFileError, "--hash scram-sha-256: " + plan.scram->error());
    if (!options.passphrase && options.classes.extended)
        return fail(kUsageError, std::string(kScramAscii) + ": leave out --extended");
    plan.request = {.method = {.name = kScram,
                               .prefix = "SCRAM-SHA-256$",
                               .leastCost = 1,
                               .mostCost = 999999999,
                               .longestPassword = 0},
                    .cost = options.hashCost != 0 ? options.hashCost : hash::kScramIterations,
                    .jobs = options.jobs > 0 ? options.jobs : hash::onlineCores()};
    return kDone;
}

} // namespace

int planHashing(const CliOptions& options, int length, HashPlan& plan) {
    if (!options.hash)
        return kDone;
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
    if (options.hashCost != 0 && (options.hashCost < m.leastCost || options.hashCost > m.mostCost))
        return fail(kUsageError, "--hash-cost for " + std::string(m.name) +
                                     " wants a whole number from " + std::to_string(m.leastCost) +
                                     " to " + std::to_string(m.mostCost) + ", not " +
                                     std::to_string(options.hashCost));
    plan.utf8 = options.utf8 || options.format == Format::Json;
    // A code of 128 and above takes up to 3 bytes of UTF-8.
    const bool wide = plan.utf8 && options.classes.extended;
    if (static_cast<std::size_t>(length) * (wide ? 3 : 1) > m.longestPassword)
        return fail(kUsageError, std::string(m.name) + " reads only the first " +
                                     std::to_string(m.longestPassword) +
                                     " bytes of a password: make them shorter or choose "
                                     "another --hash");
    plan.request = {.method = m,
                    .cost = options.hashCost,
                    .jobs = options.jobs > 0 ? options.jobs : hash::onlineCores()};
    return kDone;
}

int hashPasswords(const HashPlan& plan, const std::vector<std::string>& passwords,
                  std::vector<std::string>& hashes) {
    if (plan.scram)
        for (const std::string& password : passwords)
            if (!hash::scramTakes(password))
                return fail(kUsageError, std::string(kScramAscii) +
                                             ": choose a --wordlist and --separator of "
                                             "printable ASCII");
    std::vector<std::string> typedForm;
    const WipeOnExit wipe(typedForm);
    if (plan.utf8)
        for (const std::string& password : passwords)
            typedForm.push_back(typed(password, true));
    HashProgress progress(passwords.size());
    hash::HashedBatch made = plan.scram
                                 ? hash::scramBatch(*plan.scram, passwords, plan.request.cost,
                                                    plan.request.jobs, std::ref(progress))
                                 : hash::hashBatch(*plan.library, plan.utf8 ? typedForm : passwords,
                                                   plan.request, std::ref(progress));
    if (!made.error.empty())
        return fail(kFileError, made.error);
    hashes = std::move(made.hashes);
    return kDone;
}

} // namespace keswold::cli
