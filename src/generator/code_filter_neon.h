// SPDX-License-Identifier: GPL-3.0-or-later

// The vector filter for arm64 (Advanced SIMD, "NEON"): 16 bytes tested at a
// time against the runs of allowed codes, each 8 packed by a table lookup.
// As the loops in code_filter_simd.h: whole steps of 64 bytes only, up to
// CodeFilter::kSlack bytes written past the last kept one.
#pragma once

#include "generator/code_filter.h"

#include <cstddef>
#include <span>

#if defined(__aarch64__) && defined(__GNUC__)
#define KESWOLD_AARCH64 1
#endif

namespace keswold::simd {

#if defined(KESWOLD_AARCH64)

bool haveNeon();
std::size_t keepByNeon(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in,
                       char* out);

#else

// Other processors have no NEON.
inline bool haveNeon() {
    return false;
}
inline std::size_t keepByNeon(std::span<const CodeFilter::Range>, std::span<const unsigned char>,
                              char*) {
    return 0;
}

#endif

} // namespace keswold::simd
