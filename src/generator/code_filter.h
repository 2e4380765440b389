// SPDX-License-Identifier: GPL-3.0-or-later

// Picks the accepted codes out of a run of keystream bytes, in order: the
// inner loop of a batch, where nearly all of its time goes.
#pragma once

#include "generator/char_classes.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace keswold {

class CodeFilter {
  public:
    // How the bytes are tested, slowest first, each named by what the
    // processor must have for it: the table, arm64's one vector method,
    // then x86's. Each keeps exactly the same bytes; they differ only in
    // speed.
    enum class Method {
        Table,  // one lookup per byte; suits any set of codes
        Neon,   // arm64: 16 bytes at a time, each 8 packed by a table lookup
        Sse2,   // 16 bytes at a time against each run of allowed codes
        Ssse3,  // the same, each 8 packed by a byte shuffle from a table
        Avx2,   // 32 bytes tested at a time, packed as with SSSE3
        Avx512, // 64 bytes at a time, packed by one instruction (VBMI2)
    };

    // Bytes that keep() may write past the last kept one.
    static constexpr std::size_t kSlack = 64;

    // The fastest method for `accept` that this processor has, up to
    // methodLimit().
    explicit CodeFilter(const AllowedCodes& accept);
    // `method`, or the fastest one below it when the processor or `accept`
    // does not suit it; for measuring and testing each method.
    CodeFilter(const AllowedCodes& accept, Method method);

    Method method() const { return method_; }

    // Copies to `out` every byte of `in` that `accept` allows, in their
    // order, and returns how many. `out` must have room for in.size() +
    // kSlack bytes.
    std::size_t keep(std::span<const unsigned char> in, char* out) const;

    // Whether this processor has what `method` needs.
    static bool runsHere(Method method);

    // The fastest method that the first constructor may choose in this
    // process, so that one machine can measure what a processor with less
    // would do. It starts as the method named by the environment variable
    // KESWOLD_FILTER, or Avx512 when that is unset or names none.
    static Method methodLimit();
    static void setMethodLimit(Method highest);

    // "table", "neon", "sse2", "ssse3", "avx2" and "avx512", and back.
    static std::string_view methodName(Method method);
    static std::optional<Method> methodNamed(std::string_view name);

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
