// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/code_filter.h"

#include "generator/code_filter_neon.h"
#include "generator/code_filter_simd.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace keswold {
namespace {

using Method = CodeFilter::Method;

constexpr Method kMethods[] = {Method::Table, Method::Neon, Method::Sse2,
                               Method::Ssse3, Method::Avx2, Method::Avx512};

Method below(Method method) {
    return static_cast<Method>(static_cast<int>(method) - 1);
}

// Without a byte shuffle, each kept byte costs SSE2 a few operations of its
// own, so it loses to the table once more than half the codes are kept;
// unless nearly all are, so that most 64-byte steps are kept whole and
// copied at once (with 254 of 256, 60 % of them are).
bool sse2Pays(const AllowedCodes& accept) {
    const auto allowed = std::count(accept.begin(), accept.end(), true);
    return allowed <= 128 || allowed >= 254;
}

// Every other method is faster than those below it for any set of codes
// (bench/batch_bench measures each).
Method fastestFor(const AllowedCodes& accept, Method highest) {
    for (Method method = highest; method != Method::Table; method = below(method)) {
        if (CodeFilter::runsHere(method) && (method != Method::Sse2 || sse2Pays(accept)))
            return method;
    }
    return Method::Table;
}

std::atomic<Method>& limit() {
    static std::atomic<Method> highest = [] {
        const char* name = std::getenv("KESWOLD_FILTER");
        return CodeFilter::methodNamed(name ? name : "").value_or(Method::Avx512);
    }();
    return highest;
}

} // namespace

bool CodeFilter::runsHere(Method method) {
    switch (method) {
    case Method::Table:
        return true;
    case Method::Neon:
        return simd::haveNeon();
    case Method::Sse2:
        return simd::haveSse2();
    case Method::Ssse3:
        return simd::haveSsse3();
    case Method::Avx2:
        return simd::haveAvx2();
    case Method::Avx512:
        return simd::haveAvx512();
    }
    return false;
}

CodeFilter::Method CodeFilter::methodLimit() {
    return limit().load();
}

void CodeFilter::setMethodLimit(Method highest) {
    limit().store(highest);
}

std::string_view CodeFilter::methodName(Method method) {
    switch (method) {
    case Method::Table:
        return "table";
    case Method::Neon:
        return "neon";
    case Method::Sse2:
        return "sse2";
    case Method::Ssse3:
        return "ssse3";
    case Method::Avx2:
        return "avx2";
    case Method::Avx512:
        return "avx512";
    }
    return "";
}

std::optional<CodeFilter::Method> CodeFilter::methodNamed(std::string_view name) {
    for (const Method method : kMethods) {
        if (name == methodName(method))
            return method;
    }
    return std::nullopt;
}

CodeFilter::CodeFilter(const AllowedCodes& accept)
    : CodeFilter(accept, fastestFor(accept, methodLimit())) {}

CodeFilter::CodeFilter(const AllowedCodes& accept, Method method) : accept_(accept) {
    int runs = 0;
    for (int code = 0; code < 256; ++code) {
        if (!accept[code] || (code > 0 && accept[code - 1]))
            continue;
        int last = code;
        while (last < 255 && accept[last + 1])
            ++last;
        if (runs < kMaxRanges)
            ranges_[runs] = {static_cast<unsigned char>(code), static_cast<unsigned char>(last)};
        ++runs;
    }
    rangeCount_ = runs <= kMaxRanges ? runs : 0;

    // The vector methods test ranges; a set of codes in more runs than they
    // take, or none at all, goes by the table.
    if (rangeCount_ == 0)
        method = Method::Table;
    else if (!runsHere(method))
        method = fastestFor(accept, method);
    method_ = method;
}

std::size_t CodeFilter::keep(std::span<const unsigned char> in, char* out) const {
    const std::span<const Range> ranges(ranges_, static_cast<std::size_t>(rangeCount_));
    std::size_t kept = 0;
    switch (method_) {
    case Method::Table:
        return keepByTable(in, out);
    case Method::Neon:
        kept = simd::keepByNeon(ranges, in, out);
        break;
    case Method::Sse2:
        kept = simd::keepBySse2(ranges, in, out);
        break;
    case Method::Ssse3:
        kept = simd::keepBySsse3(ranges, in, out);
        break;
    case Method::Avx2:
        kept = simd::keepByAvx2(ranges, in, out);
        break;
    case Method::Avx512:
        kept = simd::keepByAvx512(ranges, in, out);
        break;
    }
    const std::size_t done = in.size() - in.size() % 64;
    return kept + keepByTable(in.subspan(done), out + kept);
}

std::size_t CodeFilter::keepByTable(std::span<const unsigned char> in, char* out) const {
    // Every byte is stored and the end moves on only when it is accepted:
    // no branch per byte, which a mispredicted keep-or-drop would cost.
    std::size_t kept = 0;
    for (const unsigned char byte : in) {
        out[kept] = static_cast<char>(byte);
        kept += accept_[byte];
    }
    return kept;
}

} // namespace keswold
