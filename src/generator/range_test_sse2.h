// Tests 16 bytes at once against the runs of allowed codes with SSE2 alone;
// shared by the vector filters that differ only in how they pack the bytes.
#pragma once

#include "generator/code_filter.h"

#include <immintrin.h>

#include <span>

namespace keswold::simd {

class RangeTest16 {
  public:
    // `ranges` holds 1 to CodeFilter::kMaxRanges runs.
    explicit RangeTest16(std::span<const CodeFilter::Range> ranges)
        : count_(static_cast<int>(ranges.size())) {
        // A byte x is in a run when d = x - first <= last - first, unsigned.
        // SSE2 compares only signed bytes, so both sides are moved down by
        // 128, which keeps their order: x + (128 - first) is d - 128.
        for (int r = 0; r < count_; ++r) {
            shift_[r] = _mm_set1_epi8(static_cast<char>(0x80 - ranges[r].first));
            limit_[r] = _mm_set1_epi8(static_cast<char>((ranges[r].last - ranges[r].first) ^ 0x80));
        }
    }

    // Bit i set when byte i of `x` is in a run.
    unsigned keep(__m128i x) const {
        __m128i outside = _mm_cmpgt_epi8(_mm_add_epi8(x, shift_[0]), limit_[0]);
        for (int r = 1; r < count_; ++r)
            outside = _mm_and_si128(outside, _mm_cmpgt_epi8(_mm_add_epi8(x, shift_[r]), limit_[r]));
        return ~static_cast<unsigned>(_mm_movemask_epi8(outside)) & 0xffff;
    }

  private:
    __m128i shift_[CodeFilter::kMaxRanges];
    __m128i limit_[CodeFilter::kMaxRanges];
    int count_;
};

} // namespace keswold::simd
