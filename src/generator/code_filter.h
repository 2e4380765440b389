// Picks the accepted codes out of a run of keystream bytes, in order: the
// inner loop of a batch, where nearly all of its time goes.
#pragma once

#include "generator/char_classes.h"

#include <cstddef>
#include <span>

namespace keswold {

class CodeFilter {
  public:
    // How the bytes are tested, slowest first. Each keeps exactly the same
    // bytes; they differ only in speed and in what the processor must have.
    enum class Method {
        Table,    // one lookup per byte; suits any set of codes
        Ranges,   // 16 bytes at a time against each run of allowed codes (SSE2)
        Compress, // 64 bytes at a time, packed by one instruction (AVX-512 VBMI2)
    };

    // Bytes that keep() may write past the last kept one.
    static constexpr std::size_t kSlack = 64;

    // The fastest method for `accept` that this processor has.
    explicit CodeFilter(const AllowedCodes& accept);
    // `method`, or the fastest one below it when the processor or `accept`
    // does not suit it; for measuring and testing each method.
    CodeFilter(const AllowedCodes& accept, Method method);

    Method method() const { return method_; }

    // Copies to `out` every byte of `in` that `accept` allows, in their
    // order, and returns how many. `out` must have room for in.size() +
    // kSlack bytes.
    std::size_t keep(std::span<const unsigned char> in, char* out) const;

    // A run of allowed codes, first to last.
    struct Range {
        unsigned char first;
        unsigned char last;
    };
    // Every class is one run of codes or two, so any choice of classes
    // gives at most four.
    static constexpr int kMaxRanges = 4;

  private:
    std::size_t keepByTable(std::span<const unsigned char> in, char* out) const;

    AllowedCodes accept_;
    Range ranges_[kMaxRanges] = {};
    int rangeCount_ = 0; // 0 when the codes make more runs than kMaxRanges
    Method method_ = Method::Table;
};

} // namespace keswold
