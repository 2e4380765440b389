// SPDX-License-Identifier: GPL-3.0-or-later

// Figures of /proc/self/status.
#include "process_status.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace keswold::testing {

long selfStatusKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    // The colon keeps a field from matching a longer field that begins with the same name.
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0) {
            const char* start = line.c_str() + prefix.size();
            char* end = nullptr;
            // strtol skips the blanks after the colon and stops at " kB": "VmRSS:\t  5120 kB"
            // gives 5120.
            const long kib = std::strtol(start, &end, 10);
            // No digits leaves end at start, which gives -1.
            return end == start ? -1 : kib;
        }
    }
    return -1;
}

} // namespace keswold::testing
