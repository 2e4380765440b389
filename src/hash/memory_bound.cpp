#include "hash/memory_bound.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace keswold::hash {

std::optional<std::size_t> availableBytes(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    const std::size_t at = meminfo.find(kKey);
    if (at == std::string_view::npos || (at != 0 && meminfo[at - 1] != '\n'))
        return std::nullopt;
    std::string_view rest = meminfo.substr(at + kKey.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    std::size_t kibibytes = 0;
    const auto [end, fault] = std::from_chars(rest.data(), rest.data() + rest.size(), kibibytes);
    if (fault != std::errc() ||
        !rest.substr(static_cast<std::size_t>(end - rest.data())).starts_with(" kB"))
        return std::nullopt;
    return kibibytes > SIZE_MAX / 1024 ? SIZE_MAX : kibibytes * 1024;
}

int jobsWithinMemory(int jobs, std::size_t bytesPerJob, std::optional<std::size_t> available) {
    if (!available || bytesPerJob == 0)
        return jobs;
    const std::size_t fit = *available / bytesPerJob;
    return static_cast<int>(std::clamp<std::size_t>(fit, 1, static_cast<std::size_t>(jobs)));
}

std::optional<std::size_t> availableBytesNow() {
    std::ifstream file("/proc/meminfo");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return availableBytes(text);
}

} // namespace keswold::hash
