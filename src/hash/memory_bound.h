// SPDX-License-Identifier: GPL-3.0-or-later

// Jobs within the memory there is: a method that takes much memory for each
// hash (yescrypt at a high cost) runs on fewer jobs than there are cores, so
// that a many-core server does not meet the OOM killer.
#pragma once

#include "hash/hash_method.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace keswold::hash {

// The memory one job takes to hash with `method` at `cost` (0: the library's
// default); 0 for a method that takes next to nothing.
std::uint64_t memoryPerJob(const HashMethod& method, unsigned long cost);

// MemAvailable of /proc/meminfo's text, in bytes; nullopt when it has none.
std::optional<std::uint64_t> availableBytes(std::string_view meminfo);

// The system's MemAvailable in bytes, or nullopt where /proc/meminfo does not
// say.
std::optional<std::uint64_t> availableMemory();

// At most `jobs` (1 at least), as many as `available` bytes hold at
// `perJob` bytes each; `jobs` where either is not known.
int jobsWithinMemory(int jobs, std::uint64_t perJob, std::optional<std::uint64_t> available);

} // namespace keswold::hash
