#include "cli/hash_step.h"

#include "cli/exit_status.h"
#include "cli/hash_progress.h"
#include "generator/wipe.h"
#include "hash/job_pool.h"
#include "hash/memory_bound.h"
#include "text/windows1252.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace keswold::cli {
namespace {

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "keswold-cli: %s\n", message.c_str());
    return status;
}

// The jobs asked for, fewer where the memory available holds fewer of the
// method's; said when it is fewer.
int jobsForMemory(const hash::HashRequest& request, std::size_t passwords) {
    const int wanted = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(request.jobs, 1)), std::max<std::size_t>(passwords, 1)));
    const std::uint64_t perJob = hash::memoryPerJob(request.method, request.cost);
    const auto available = hash::availableMemory();
    const int jobs = hash::jobsWithinMemory(wanted, perJob, available);
    if (jobs < wanted)
        std::fprintf(stderr,
                     "keswold-cli: %s takes %llu MiB a job and %llu MiB of memory is available: "
                     "%d jobs instead of %d\n",
                     request.method.name, static_cast<unsigned long long>(perJob >> 20),
                     static_cast<unsigned long long>(*available >> 20), jobs, wanted);
    return jobs;
}

} // namespace

int planHashing(const CliOptions& options, std::size_t longestBytes, HashPlan& plan) {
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
    if (longestBytes > m.longestPassword)
        return fail(kUsageError, std::string(m.name) + " reads only the first " +
                                     std::to_string(m.longestPassword) +
                                     " bytes of a password, and these can take " +
                                     std::to_string(longestBytes) +
                                     " in UTF-8: make them shorter or choose another --hash");
    plan.request = {.method = m,
                    .cost = options.hashCost,
                    .jobs = options.jobs > 0 ? options.jobs : hash::onlineCores()};
    return kDone;
}

int hashPasswords(const HashPlan& plan, const std::vector<std::string>& passwords,
                  std::vector<std::string>& hashes) {
    // The form a login receives: reserved whole, so that no regrowth leaves a
    // copy of a password behind unwiped.
    std::vector<std::string> typedForm;
    const WipeOnExit wipe(typedForm);
    typedForm.reserve(passwords.size());
    for (const std::string& password : passwords)
        typedForm.push_back(utf8OfWindows1252(password));
    hash::HashRequest request = plan.request;
    request.jobs = jobsForMemory(request, passwords.size());
    HashProgress progress(passwords.size());
    hash::HashedBatch made =
        hash::hashBatch(*plan.library, typedForm, request, std::ref(progress));
    if (!made.error.empty())
        return fail(kFileError, made.error);
    hashes = std::move(made.hashes);
    return kDone;
}

} // namespace keswold::cli
