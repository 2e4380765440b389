#include "generator/code_filter.h"

#include "generator/code_filter_simd.h"

#include <algorithm>

namespace keswold {
namespace {

bool processorHas(CodeFilter::Method method) {
    switch (method) {
    case CodeFilter::Method::Table:
        return true;
    case CodeFilter::Method::Ranges:
        return simd::haveRanges();
    case CodeFilter::Method::Compress:
        return simd::haveCompress();
    }
    return false;
}

// Without the compress instruction, each kept byte costs the range test a
// few operations of its own, so it loses to the table once most codes are
// allowed.
CodeFilter::Method fastestFor(const AllowedCodes& accept) {
    if (processorHas(CodeFilter::Method::Compress))
        return CodeFilter::Method::Compress;
    const auto allowed = std::count(accept.begin(), accept.end(), true);
    return allowed <= 128 ? CodeFilter::Method::Ranges : CodeFilter::Method::Table;
}

} // namespace

CodeFilter::CodeFilter(const AllowedCodes& accept) : CodeFilter(accept, fastestFor(accept)) {}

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
    while (!processorHas(method))
        method = static_cast<Method>(static_cast<int>(method) - 1);
    method_ = method;
}

std::size_t CodeFilter::keep(std::span<const unsigned char> in, char* out) const {
    const std::span<const Range> ranges(ranges_, static_cast<std::size_t>(rangeCount_));
    std::size_t kept = 0;
    switch (method_) {
    case Method::Table:
        return keepByTable(in, out);
    case Method::Ranges:
        kept = simd::keepInRanges(ranges, in, out);
        break;
    case Method::Compress:
        kept = simd::keepInRangesCompressed(ranges, in, out);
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
