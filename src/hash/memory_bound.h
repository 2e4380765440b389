// How many hash jobs fit in the memory the system has free, so that a costly
// method on every core does not drive the machine into swap.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace keswold::hash {

// MemAvailable of /proc/meminfo's text, in bytes; nullopt when it has none.
std::optional<std::size_t> availableBytes(std::string_view meminfo);

// `jobs`, lowered so that `bytesPerJob` each stay within `available` bytes;
// always at least 1, and `jobs` as given when nothing is known.
int jobsWithinMemory(int jobs, std::size_t bytesPerJob, std::optional<std::size_t> available);

// MemAvailable now, read from /proc/meminfo.
std::optional<std::size_t> availableBytesNow();

} // namespace keswold::hash
