// SPDX-License-Identifier: GPL-3.0-or-later

// The vector loops behind CodeFilter, one per instruction set. Each takes
// the bytes of `in` in whole steps of 64, keeps those within any of the
// ranges (1 to CodeFilter::kMaxRanges of them), in order, and returns how
// many it kept; the caller filters the remaining in.size() % 64 bytes. Each
// may write up to CodeFilter::kSlack bytes past the last kept one, and each
// must be called only when its have...() says the processor has it.
#pragma once

#include "generator/code_filter.h"

#include <cstddef>
#include <span>

#if defined(__x86_64__) && defined(__GNUC__)
#define KESWOLD_X86_64 1
#endif

namespace keswold::simd {

#if defined(KESWOLD_X86_64)

bool haveSse2();
std::size_t keepBySse2(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in,
                       char* out);

bool haveSsse3();
std::size_t keepBySsse3(std::span<const CodeFilter::Range> ranges,
                        std::span<const unsigned char> in, char* out);

bool haveAvx2();
std::size_t keepByAvx2(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in,
                       char* out);

bool haveAvx512();
std::size_t keepByAvx512(std::span<const CodeFilter::Range> ranges,
                         std::span<const unsigned char> in, char* out);

#else

// Other processors have none of them, and filter by the table alone.
inline bool haveSse2() {
    return false;
}
inline bool haveSsse3() {
    return false;
}
inline bool haveAvx2() {
    return false;
}
inline bool haveAvx512() {
    return false;
}
inline std::size_t keepBySse2(std::span<const CodeFilter::Range>, std::span<const unsigned char>,
                              char*) {
    return 0;
}
inline std::size_t keepBySsse3(std::span<const CodeFilter::Range>, std::span<const unsigned char>,
                               char*) {
    return 0;
}
inline std::size_t keepByAvx2(std::span<const CodeFilter::Range>, std::span<const unsigned char>,
                              char*) {
    return 0;
}
inline std::size_t keepByAvx512(std::span<const CodeFilter::Range>, std::span<const unsigned char>,
                                char*) {
    return 0;
}

#endif

} // namespace keswold::simd
