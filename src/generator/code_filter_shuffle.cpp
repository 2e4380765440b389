// SPDX-License-Identifier: GPL-3.0-or-later

// The vector filters for processors with a byte shuffle but no compress
// instruction (SSSE3, AVX2): each group of 8 bytes is packed by one shuffle
// whose pattern is looked up by the group's 8-bit mask of bytes to keep.
#include "generator/code_filter_simd.h"

#include <cstdint>

#if defined(KESWOLD_X86_64)
#include "generator/pack_tables.h"
#include "generator/range_test_sse2.h"
#include <immintrin.h>
#endif

namespace keswold::simd {

#if defined(KESWOLD_X86_64)
namespace {

// Writes the bytes of `x` whose bits are set in the 16-bit `mask` at `to`,
// in order. It may write up to 16 bytes, past the kept ones.
__attribute__((target("ssse3"), always_inline)) inline void pack16(__m128i x, unsigned mask,
                                                                   char* to) {
    const unsigned low = mask & 0xff;
    const unsigned high = mask >> 8;
    // The lower 8 bytes are packed to the front of the lower half, the upper
    // 8 to the front of the upper half; the halves are then stored so that
    // the second begins where the first one's kept bytes end.
    __m128i pattern = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPack.low[low]));
    pattern = _mm_castps_si128(
        _mm_loadh_pi(_mm_castsi128_ps(pattern), reinterpret_cast<const __m64*>(&kPack.high[high])));
    const __m128i packed = _mm_shuffle_epi8(x, pattern);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
    _mm_storeh_pi(reinterpret_cast<__m64*>(to + kPack.count[low]), _mm_castsi128_ps(packed));
}

// RangeTest16 for 32 bytes at once.
template <int N> class RangeTest32 {
  public:
    __attribute__((target("avx2"),
                   always_inline)) explicit RangeTest32(std::span<const CodeFilter::Range> ranges) {
        for (int r = 0; r < N; ++r) {
            shift_[r] = _mm256_set1_epi8(static_cast<char>(0x80 - ranges[r].first));
            limit_[r] =
                _mm256_set1_epi8(static_cast<char>((ranges[r].last - ranges[r].first) ^ 0x80));
        }
    }

    __attribute__((target("avx2"), always_inline)) std::uint32_t keep(__m256i x) const {
        __m256i outside = _mm256_cmpgt_epi8(_mm256_add_epi8(x, shift_[0]), limit_[0]);
        for (int r = 1; r < N; ++r)
            outside = _mm256_and_si256(outside,
                                       _mm256_cmpgt_epi8(_mm256_add_epi8(x, shift_[r]), limit_[r]));
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(outside));
    }

  private:
    __m256i shift_[N];
    __m256i limit_[N];
};

struct Ssse3Loop {
    template <int N>
    __attribute__((target("ssse3"))) static std::size_t
    run(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in, char* out) {
        const RangeTest16<N> test(ranges);
        const std::size_t whole = in.size() - in.size() % 64;
        char* to = out;
        for (std::size_t at = 0; at < whole; at += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + at));
            const unsigned mask = test.keep(x);
            pack16(x, mask, to);
            to += kPack.count[mask & 0xff] + kPack.count[mask >> 8];
        }
        return static_cast<std::size_t>(to - out);
    }
};

struct Avx2Loop {
    // The test takes 32 bytes at once; the packing stays at 16, since AVX2
    // shuffles bytes only within each half of a register.
    template <int N>
    __attribute__((target("avx2,popcnt"))) static std::size_t
    run(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in, char* out) {
        const RangeTest32<N> test(ranges);
        const std::size_t whole = in.size() - in.size() % 64;
        char* to = out;
        for (std::size_t at = 0; at < whole; at += 64) {
            const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in.data() + at));
            const __m256i x1 =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in.data() + at + 32));
            const std::uint64_t mask = test.keep(x0) | std::uint64_t{test.keep(x1)} << 32;
            pack16(_mm256_castsi256_si128(x0), mask & 0xffff, to);
            pack16(_mm256_extracti128_si256(x0, 1), (mask >> 16) & 0xffff,
                   to + _mm_popcnt_u64(mask & 0xffff));
            pack16(_mm256_castsi256_si128(x1), (mask >> 32) & 0xffff,
                   to + _mm_popcnt_u64(mask & 0xffffffff));
            pack16(_mm256_extracti128_si256(x1, 1), mask >> 48,
                   to + _mm_popcnt_u64(mask & 0xffffffffffff));
            to += _mm_popcnt_u64(mask);
        }
        return static_cast<std::size_t>(to - out);
    }
};

} // namespace

bool haveSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

std::size_t keepBySsse3(std::span<const CodeFilter::Range> ranges,
                        std::span<const unsigned char> in, char* out) {
    return byRangeCount<Ssse3Loop>(ranges, in, out);
}

bool haveAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

std::size_t keepByAvx2(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in,
                       char* out) {
    return byRangeCount<Avx2Loop>(ranges, in, out);
}

#endif

} // namespace keswold::simd
