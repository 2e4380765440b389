// The vector loops behind CodeFilter, one per instruction set. Each takes
// the bytes of `in` in whole steps of 64, keeps those within any of the
// ranges, in order, and returns how many it kept; the caller filters the
// remaining in.size() % 64 bytes. Each may write up to CodeFilter::kSlack
// bytes past the last kept one.
#pragma once

#include "generator/code_filter.h"

#include <cstddef>
#include <span>

namespace keswold::simd {

bool haveRanges();
std::size_t keepInRanges(std::span<const CodeFilter::Range> ranges,
                         std::span<const unsigned char> in, char* out);

bool haveCompress();
std::size_t keepInRangesCompressed(std::span<const CodeFilter::Range> ranges,
                                   std::span<const unsigned char> in, char* out);

} // namespace keswold::simd
