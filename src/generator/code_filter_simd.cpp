// SPDX-License-Identifier: GPL-3.0-or-later

// The vector filters that pack the kept bytes without a shuffle table:
// one by one from a mask (SSE2), or by AVX-512's compress instruction.
#include "generator/code_filter_simd.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(KESWOLD_X86_64)
#include "generator/range_test_sse2.h"
#include <immintrin.h>
#endif

namespace keswold::simd {

#if defined(KESWOLD_X86_64)
namespace {

// std::popcount is a library call on the x86-64 baseline, which has no
// popcount instruction; this is the usual handful of inline operations.
int countBits(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
    return static_cast<int>((x * 0x0101010101010101) >> 56);
}

// The place of the lowest set bit; 63 when none is set, which keeps an
// index in range with no branch for the empty mask.
std::size_t firstBit(std::uint64_t x) {
    return static_cast<std::size_t>(std::countr_zero(x | std::uint64_t{1} << 63));
}

struct Sse2Loop {
    // Without a byte shuffle, the bytes to keep are found one by one from a
    // 64-bit mask of them.
    template <int N>
    static std::size_t run(std::span<const CodeFilter::Range> ranges,
                           std::span<const unsigned char> in, char* out) {
        const RangeTest16<N> test(ranges);
        const unsigned char* bytes = in.data();
        const std::size_t whole = in.size() - in.size() % 64;
        std::size_t kept = 0;
        for (std::size_t at = 0; at < whole; at += 64) {
            std::uint64_t mask = 0;
            for (int part = 0; part < 4; ++part) {
                const __m128i x =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 16 * part));
                mask |= std::uint64_t{test.keep(x)} << (16 * part);
            }
            if (mask == ~std::uint64_t{0}) {
                std::memcpy(out + kept, bytes + at, 64);
                kept += 64;
                continue;
            }
            // The kept bytes are written eight at a time, whether or not that
            // many are left, so the loop runs a nearly constant number of
            // times and its branch is rarely mispredicted. Writes past the
            // last kept byte land in the slack and are overwritten by the
            // next ones.
            const int count = countBits(mask);
            char* to = out + kept;
            do {
                for (int i = 0; i < 8; ++i) {
                    to[i] = static_cast<char>(bytes[at + firstBit(mask)]);
                    mask &= mask - 1;
                }
                to += 8;
            } while (mask != 0);
            kept += static_cast<std::size_t>(count);
        }
        return kept;
    }
};

struct Avx512Loop {
    // 64 bytes are tested against each range at once, straight into a mask,
    // and one instruction packs the kept ones together, so the cost no
    // longer depends on how many are kept.
    template <int N>
    __attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) static std::size_t
    run(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in, char* out) {
        __m512i first[N];
        __m512i width[N];
        for (int r = 0; r < N; ++r) {
            first[r] = _mm512_set1_epi8(static_cast<char>(ranges[r].first));
            width[r] = _mm512_set1_epi8(static_cast<char>(ranges[r].last - ranges[r].first));
        }
        const unsigned char* bytes = in.data();
        const std::size_t whole = in.size() - in.size() % 64;
        std::size_t kept = 0;
        for (std::size_t at = 0; at < whole; at += 64) {
            const __m512i x = _mm512_loadu_si512(bytes + at);
            __mmask64 hit = 0;
            for (int r = 0; r < N; ++r)
                hit |= _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, first[r]), width[r]);
            // Packing in a register and storing all 64 bytes is much faster
            // on some processors than the compress-to-memory form.
            _mm512_storeu_si512(out + kept, _mm512_maskz_compress_epi8(hit, x));
            kept += static_cast<std::size_t>(_mm_popcnt_u64(hit));
        }
        return kept;
    }
};

} // namespace

// SSE2 is part of every x86-64 processor.
bool haveSse2() {
    return true;
}

std::size_t keepBySse2(std::span<const CodeFilter::Range> ranges, std::span<const unsigned char> in,
                       char* out) {
    return byRangeCount<Sse2Loop>(ranges, in, out);
}

bool haveAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
}

// The loop is built for AVX-512 alone, and called only when haveAvx512()
// says the processor has it.
std::size_t keepByAvx512(std::span<const CodeFilter::Range> ranges,
                         std::span<const unsigned char> in, char* out) {
    return byRangeCount<Avx512Loop>(ranges, in, out);
}

#endif

} // namespace keswold::simd
