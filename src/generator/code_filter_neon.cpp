// SPDX-License-Identifier: GPL-3.0-or-later

// The arm64 vector filter: each byte tested against the runs with unsigned
// compares, the kept bytes' mask gathered 8 bits at a time, and each 8 bytes
// packed by one table lookup (TBL) whose pattern the mask picks.
#include "generator/code_filter_neon.h"

#if defined(KESWOLD_AARCH64)

#include "generator/pack_tables.h"

#include <arm_neon.h>
#include <sys/auxv.h>

namespace keswold::simd {
namespace {

// Tests 16 bytes at once against N runs.
template <int N> class RangeTestNeon {
  public:
    explicit RangeTestNeon(std::span<const CodeFilter::Range> ranges) {
        // A byte x is in a run when x - first <= last - first, unsigned.
        for (int r = 0; r < N; ++r) {
            first_[r] = vdupq_n_u8(ranges[r].first);
            span_[r] = vdupq_n_u8(static_cast<unsigned char>(ranges[r].last - ranges[r].first));
        }
    }

    // 0xff in each byte of `x` that is in a run, 0 elsewhere.
    uint8x16_t keep(uint8x16_t x) const {
        uint8x16_t inside = vcleq_u8(vsubq_u8(x, first_[0]), span_[0]);
        for (int r = 1; r < N; ++r)
            inside = vorrq_u8(inside, vcleq_u8(vsubq_u8(x, first_[r]), span_[r]));
        return inside;
    }

  private:
    uint8x16_t first_[N];
    uint8x16_t span_[N];
};

struct NeonLoop {
    template <int N>
    static std::size_t run(std::span<const CodeFilter::Range> ranges,
                           std::span<const unsigned char> in, char* out) {
        const RangeTestNeon<N> test(ranges);
        // Each byte's own bit, so that adding a half's bytes gives its mask.
        static constexpr unsigned char kBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                    1, 2, 4, 8, 16, 32, 64, 128};
        const uint8x16_t bits = vld1q_u8(kBits);
        const std::size_t whole = in.size() - in.size() % 64;
        auto* to = reinterpret_cast<unsigned char*>(out);
        for (std::size_t at = 0; at < whole; at += 16) {
            const uint8x16_t x = vld1q_u8(in.data() + at);
            const uint8x16_t kept = vandq_u8(test.keep(x), bits);
            const unsigned low = vaddv_u8(vget_low_u8(kept));
            const unsigned high = vaddv_u8(vget_high_u8(kept));
            // The lower 8 bytes packed by places 0 to 7, the upper 8 by 8 to
            // 15, the second stored where the first one's kept bytes end.
            const uint8x8_t lowPattern =
                vld1_u8(reinterpret_cast<const unsigned char*>(&kPack.low[low]));
            const uint8x8_t highPattern =
                vld1_u8(reinterpret_cast<const unsigned char*>(&kPack.high[high]));
            vst1_u8(to, vqtbl1_u8(x, lowPattern));
            to += kPack.count[low];
            vst1_u8(to, vqtbl1_u8(x, highPattern));
            to += kPack.count[high];
        }
        return static_cast<std::size_t>(to - reinterpret_cast<unsigned char*>(out));
    }
};

} // namespace

bool haveNeon() {
    // Every ARMv8-A core has it; the kernel says so all the same.
    return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
}

std::size_t keepByNeon(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in,
                       char* out) {
    switch (ranges.size()) {
    case 1:
        return NeonLoop::run<1>(ranges, in, out);
    case 2:
        return NeonLoop::run<2>(ranges, in, out);
    case 3:
        return NeonLoop::run<3>(ranges, in, out);
    default:
        static_assert(CodeFilter::kMaxRanges == 4);
        return NeonLoop::run<4>(ranges, in, out);
    }
}

} // namespace keswold::simd

#endif // KESWOLD_AARCH64
