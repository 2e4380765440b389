// SPDX-License-Identifier: GPL-3.0-or-later

// Tests 16 bytes at once against the runs of allowed codes with SSE2 alone;
// shared by the vector filters that differ only in how they pack the bytes.
// Empty on other processors than x86-64.
#pragma once

#include "generator/code_filter.h"
#include "generator/code_filter_simd.h"

#if defined(KESWOLD_X86_64)

#include <immintrin.h>

#include <cstddef>
#include <span>

namespace keswold::simd {

// Tests against N runs.
template <int N> class RangeTest16 {
  public:
    explicit RangeTest16(std::span<const CodeFilter::Range> ranges) {
        // A byte x is in a run when d = x - first <= last - first, unsigned.
        // SSE2 compares only signed bytes, so both sides are moved down by
        // 128, which keeps their order: x + (128 - first) is d - 128.
        for (int r = 0; r < N; ++r) {
            shift_[r] = _mm_set1_epi8(static_cast<char>(0x80 - ranges[r].first));
            limit_[r] = _mm_set1_epi8(static_cast<char>((ranges[r].last - ranges[r].first) ^ 0x80));
        }
    }

    // Bit i set when byte i of `x` is in a run.
    unsigned keep(__m128i x) const {
        __m128i outside = _mm_cmpgt_epi8(_mm_add_epi8(x, shift_[0]), limit_[0]);
        for (int r = 1; r < N; ++r)
            outside = _mm_and_si128(outside, _mm_cmpgt_epi8(_mm_add_epi8(x, shift_[r]), limit_[r]));
        return ~static_cast<unsigned>(_mm_movemask_epi8(outside)) & 0xffff;
    }

  private:
    __m128i shift_[N];
    __m128i limit_[N];
};

// Runs Loop::run<N>, N being the number of ranges, so that each loop tests
// its ranges with no branch of its own and keeps their constants in
// registers.
template <class Loop>
std::size_t byRangeCount(std::span<const CodeFilter::Range> ranges,
                         std::span<const unsigned char> in, char* out) {
    switch (ranges.size()) {
    case 1:
        return Loop::template run<1>(ranges, in, out);
    case 2:
        return Loop::template run<2>(ranges, in, out);
    case 3:
        return Loop::template run<3>(ranges, in, out);
    default:
        static_assert(CodeFilter::kMaxRanges == 4);
        return Loop::template run<4>(ranges, in, out);
    }
}

} // namespace keswold::simd

#endif // KESWOLD_X86_64
