// SPDX-License-Identifier: GPL-3.0-or-later

// Figures the kernel keeps about this process, read from /proc/self/status
// (Linux only), for the memory benchmarks.
#pragma once

#include <string_view>

namespace keswold::testing {

// A figure such as VmRSS (resident now) or VmHWM (the most resident so far),
// in KiB; -1 when it cannot be read.
long selfStatusKiB(std::string_view field);

} // namespace keswold::testing
