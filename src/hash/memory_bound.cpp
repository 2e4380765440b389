#include "hash/memory_bound.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace keswold::hash {

std::uint64_t memoryPerJob(const HashMethod& method, unsigned long cost) {
    if (std::strcmp(method.prefix, "$y$") != 0)
        return 0; // bcrypt's 4 KiB, the sha-crypts' few hundred bytes
    // libxcrypt's yescrypt settings: N = 2^(cost + 9) with r = 8 for costs 1
    // and 2, N = 2^(cost + 7) with r = 32 above, and 128 * r * N bytes for
    // the work: 2^(cost + 19) bytes either way. Its default cost is 5.
    const unsigned long taken = cost == 0 ? 5 : std::min(cost, 40UL);
    return std::uint64_t{1} << (taken + 19);
}

std::optional<std::uint64_t> availableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);)
        if (line.starts_with("MemAvailable:"))
            return std::strtoull(line.c_str() + 13, nullptr, 10) * 1024; // "   123 kB"
    return std::nullopt;
}

int jobsWithinMemory(int jobs, std::uint64_t perJob, std::optional<std::uint64_t> available) {
    jobs = std::max(jobs, 1);
    if (perJob == 0 || !available)
        return jobs;
    const std::uint64_t fit = std::max<std::uint64_t>(*available / perJob, 1);
    return static_cast<int>(std::min<std::uint64_t>(fit, static_cast<std::uint64_t>(jobs)));
}

} // namespace keswold::hash
