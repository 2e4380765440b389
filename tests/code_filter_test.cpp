#include "generator/code_filter.h"

#include "random/draw_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace keswold;

namespace {

using Method = CodeFilter::Method;

std::string methodName(Method method) {
    switch (method) {
    case Method::Table:
        return "table";
    case Method::Ranges:
        return "ranges";
    case Method::Compress:
        return "compress";
    }
    return "?";
}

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

AllowedCodes only(std::initializer_list<int> codes) {
    AllowedCodes allowed{};
    for (int code : codes)
        allowed[code] = true;
    return allowed;
}

} // namespace

TEST(CodeFilter, EveryMethodKeepsExactlyTheAllowedBytesInOrder) {
    AllowedCodes notRedraw = everyCode();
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
        {"every code but 255", notRedraw},
        {"the two ends", only({0, 254})},
        {"every other code", everyOther},
        {"nothing", AllowedCodes{}},
    };
    // Some keystream, then runs of single values that fill whole steps.
    std::vector<unsigned char> input = keystream(5000);
    input.insert(input.end(), 200, 255);
    input.insert(input.end(), 200, '7');
    input.insert(input.end(), 200, 0);

    for (const Method method : {Method::Table, Method::Ranges, Method::Compress}) {
        for (const auto& set : sets) {
            const CodeFilter filter(set.allowed, method);
            SCOPED_TRACE(methodName(method) + " asked, " + methodName(filter.method()) + " used, " +
                         set.what);
            // Lengths around the 64-byte steps, from several starting points.
            for (const std::size_t start : {0, 1, 37}) {
                for (const std::size_t size : {0, 1, 63, 64, 65, 129, 4000}) {
                    const std::span<const unsigned char> in(input.data() + start, size);
                    std::string expected;
                    std::copy_if(in.begin(), in.end(), std::back_inserter(expected),
                                 [&](unsigned char byte) { return set.allowed[byte]; });

                    // A guard after the allowed slack must be left alone.
                    std::string out(size + CodeFilter::kSlack + 16, '#');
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
    for (const Method method : {Method::Table, Method::Ranges, Method::Compress}) {
        EXPECT_EQ(CodeFilter(everyOther, method).method(), Method::Table);
        EXPECT_EQ(CodeFilter(AllowedCodes{}, method).method(), Method::Table);
        EXPECT_LE(CodeFilter(allowedCodes({.numeric = true}), method).method(), method);
    }
    EXPECT_EQ(CodeFilter(allowedCodes({.numeric = true}), Method::Table).method(), Method::Table);
}
