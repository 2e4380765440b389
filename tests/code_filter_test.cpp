// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/code_filter.h"

#include "random/draw_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace keswold;

namespace {

using Method = CodeFilter::Method;

// Checks that CodeFilter keeps exactly the allowed bytes, in their order, whichever method is
// asked for, and how it picks the method it actually uses. It falls back to the table for sets
// that do not suit, stays at or below the limit set by setMethodLimit or taken from
// KESWOLD_FILTER, and maps methods to and from their names. The helpers build fixed input:
// keystream gives a repeatable byte sequence from a seeded DrawSource, and only marks a few codes
// allowed. The limit test changes that process-wide limit and puts the earlier one back at its
// end.
constexpr Method kMethods[] = {Method::Table, Method::Neon, Method::Sse2,
                               Method::Ssse3, Method::Avx2, Method::Avx512};

std::string nameOf(Method method) {
    return std::string(CodeFilter::methodName(method));
}

// Whole blocks are appended until there are at least size bytes, then the vector is cut back, so
// the length is exact whatever the block length.
std::vector<unsigned char> keystream(std::size_t size) {
    DrawSource source(DrawSource::seedKey("filter"));
    std::vector<unsigned char> bytes;
    while (bytes.size() < size) {
        const auto block = source.nextBlock();
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    bytes.resize(size);
    return bytes;
}

// Starts from an all-false set, so only the listed codes are allowed.
AllowedCodes only(std::initializer_list<int> codes) {
    AllowedCodes allowed{};
    for (int code : codes)
        allowed[code] = true;
    return allowed;
}

} // namespace

TEST(CodeFilter, EveryMethodKeepsExactlyTheAllowedBytesInOrder) {
    AllowedCodes notRedraw = everyCode();
    // Every code but the redraw value: a nearly full set with a single gap.
    notRedraw[DrawSource::kRedraw] = false;
    AllowedCodes everyOther{};
    for (int code = 0; code < 256; code += 2)
        everyOther[code] = true;
    const struct {
        const char* what;
        AllowedCodes allowed;
    } sets[] = {
        {"numeric", allowedCodes({.numeric = true})},
        {"upper and lower", allowedCodes({.upper = true, .lower = true})},
        {"every class", allowedCodes({true, true, true, true, true})},
        {"four runs", allowedCodes({.lower = true, .symbols = true, .extended = true})},
        {"every code", everyCode()},
        {"every code but 255", notRedraw},
        {"the two ends", only({0, 254})},
        {"every other code", everyOther},
        {"nothing", AllowedCodes{}},
    };
    // Some keystream, then runs of single values that fill whole steps.
    std::vector<unsigned char> input = keystream(5000);
    // The input is 5600 bytes, so the farthest span read, 37 + 4000, stays inside it.
    input.insert(input.end(), 200, 255);
    input.insert(input.end(), 200, '7');
    input.insert(input.end(), 200, 0);

    for (const Method method : kMethods) {
        for (const auto& set : sets) {
            const CodeFilter filter(set.allowed, method);
            // Both the asked and the used method go in the trace, since the filter may fall back
            // to another.
            SCOPED_TRACE(nameOf(method) + " asked, " + nameOf(filter.method()) + " used, " +
                         set.what);
            // Lengths around the 64-byte steps, from several starting points.
            for (const std::size_t start : {0, 1, 37}) {
                for (const std::size_t size : {0, 1, 63, 64, 65, 129, 4000}) {
                    // At size 0 the span is empty, and keep must then return 0.
                    const std::span<const unsigned char> in(input.data() + start, size);
                    std::string expected;
                    std::copy_if(in.begin(), in.end(), std::back_inserter(expected),
                                 [&](unsigned char byte) { return set.allowed[byte]; });

                    // A guard after the allowed slack must be left alone.
                    std::string out(size + CodeFilter::kSlack + 16, '#');
                    // keep may write past the kept bytes, up to kSlack beyond size; for size 65
                    // the out string holds 65 + kSlack + 16 characters, and only the last 16 are
                    // checked.
                    const std::size_t kept = filter.keep(in, out.data());
                    ASSERT_EQ(out.substr(0, kept), expected) << start << " + " << size;
                    ASSERT_EQ(out.substr(size + CodeFilter::kSlack), std::string(16, '#'));
                }
            }
        }
    }
}

TEST(CodeFilter, MethodFallsBackWhenTheCodesDoNotSuit) {
    AllowedCodes everyOther{};
    for (int code = 0; code < 256; code += 2)
        everyOther[code] = true;
    for (const Method method : kMethods) {
        // Sets that do not suit always come back as the table, whatever was asked; the numeric set
        // may drop lower but never above the asked method, which relies on the enum's order.
        EXPECT_EQ(CodeFilter(everyOther, method).method(), Method::Table);
        EXPECT_EQ(CodeFilter(AllowedCodes{}, method).method(), Method::Table);
        EXPECT_LE(CodeFilter(allowedCodes({.numeric = true}), method).method(), method);
    }
    EXPECT_EQ(CodeFilter(allowedCodes({.numeric = true}), Method::Table).method(), Method::Table);
}

TEST(CodeFilter, EveryMethodThisProcessorHasIsUsedWhenAsked) {
    // Otherwise the comparison above would quietly test a slower method.
    for (const Method method : kMethods) {
        // Methods this processor lacks are skipped, because asking for them may fall back.
        if (CodeFilter::runsHere(method)) {
            EXPECT_EQ(CodeFilter(allowedCodes({.numeric = true}), method).method(), method)
                << nameOf(method);
        }
    }
}

TEST(CodeFilter, LimitCapsTheChosenMethod) {
    const AllowedCodes sparse = allowedCodes({.numeric = true});
    const AllowedCodes dense = allowedCodes({true, true, true, true, true});
    // Only EXPECT checks follow, which do not leave the test, so the restore at the end always
    // runs and later tests see the old limit.
    const Method before = CodeFilter::methodLimit();
    for (const Method limit : kMethods) {
        SCOPED_TRACE(nameOf(limit));
        CodeFilter::setMethodLimit(limit);
        for (const AllowedCodes& allowed : {sparse, dense, everyCode()}) {
            // With no method named, the choice is capped by the limit just set.
            const Method chosen = CodeFilter(allowed).method();
            EXPECT_LE(chosen, limit);
            EXPECT_TRUE(CodeFilter::runsHere(chosen));
            // Only the table is below SSE2 and AVX-512 is the top: a method
            // this processor has is used up to the limit, except that SSE2
            // gives way to the table where it is slower.
            if (CodeFilter::runsHere(limit) && limit != Method::Sse2) {
                EXPECT_EQ(chosen, limit);
            }
        }
        // How SSE2 gives way to the table, where the processor has SSE2 at all.
        if (limit == Method::Sse2 && CodeFilter::runsHere(Method::Sse2)) {
            // At the SSE2 limit the numeric set and the full set keep SSE2, while the five-class
            // set goes to the table.
            EXPECT_EQ(CodeFilter(sparse).method(), Method::Sse2);
            EXPECT_EQ(CodeFilter(dense).method(), Method::Table);
            EXPECT_EQ(CodeFilter(everyCode()).method(), Method::Sse2);
        }
    }
    CodeFilter::setMethodLimit(before);
}

TEST(CodeFilter, LimitStartsFromTheEnvironment) {
    // ctest runs this once without KESWOLD_FILTER and once with each name,
    // and with one that names no method.
    const char* name = std::getenv("KESWOLD_FILTER");
    const std::optional<Method> named = CodeFilter::methodNamed(name ? name : "");
    // methodNamed gives nullopt for an empty name, so an unset variable and an unknown name both
    // leave the limit at AVX-512.
    EXPECT_EQ(CodeFilter::methodLimit(), named.value_or(Method::Avx512)) << (name ? name : "unset");
}

TEST(CodeFilter, MethodNames) {
    for (const Method method : kMethods)
        EXPECT_EQ(CodeFilter::methodNamed(CodeFilter::methodName(method)), method);
    EXPECT_EQ(CodeFilter::methodNamed("avx2"), Method::Avx2);
    // Names must match exactly: other case, a prefix or a trailing space names nothing.
    for (const char* name : {"", "AVX2", "avx", "avx2 ", "fastest"})
        EXPECT_EQ(CodeFilter::methodNamed(name), std::nullopt) << name;
}
