// SPDX-License-Identifier: GPL-3.0-or-later

#include "hash/memory_bound.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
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

std::optional<std::uint64_t> availableBytes(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    const std::size_t at = meminfo.find(kKey);
    if (at == std::string_view::npos || (at != 0 && meminfo[at - 1] != '\n'))
        return std::nullopt;
    std::string_view rest = meminfo.substr(at + kKey.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    std::uint64_t kibibytes = 0;
    const auto [end, fault] = std::from_chars(rest.data(), rest.data() + rest.size(), kibibytes);
    if (fault != std::errc() ||
        !rest.substr(static_cast<std::size_t>(end - rest.data())).starts_with(" kB"))
        return std::nullopt;
    return kibibytes > UINT64_MAX / 1024 ? UINT64_MAX : kibibytes * 1024;
}

std::optional<std::uint64_t> availableMemory() {
    std::ifstream file("/proc/meminfo");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return availableBytes(text);
}

int jobsWithinMemory(int jobs, std::uint64_t perJob, std::optional<std::uint64_t> available) {
    jobs = std::max(jobs, 1);
    if (perJob == 0 || !available)
        return jobs;
    const std::uint64_t fit = std::max<std::uint64_t>(*available / perJob, 1);
    return static_cast<int>(std::min<std::uint64_t>(fit, static_cast<std::uint64_t>(jobs)));
}

} // namespace keswold::hash
