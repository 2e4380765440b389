// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/hash_step.h"

#include "cli/exit_status.h"
#include "cli/hash_progress.h"
#include "generator/wipe.h"
#include "hash/job_pool.h"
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

} // namespace

int planHashing(const CliOptions& options, int length, HashPlan& plan) {
    if (!options.hash)
        return kDone;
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
    std::vector<std::string> typedForm;
    const WipeOnExit wipe(typedForm);
    if (plan.utf8)
        for (const std::string& password : passwords)
            typedForm.push_back(typed(password, true));
    HashProgress progress(passwords.size());
    hash::HashedBatch made = hash::hashBatch(*plan.library, plan.utf8 ? typedForm : passwords,
                                             plan.request, std::ref(progress));
    if (!made.error.empty())
        return fail(kFileError, made.error);
    hashes = std::move(made.hashes);
    return kDone;
}

} // namespace keswold::cli
