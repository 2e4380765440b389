// SPDX-License-Identifier: GPL-3.0-or-later

#include "random/draw_source.h"

#include "support/stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace keswold;

namespace {

// The next n candidate codes, as the generator takes them: the keystream's
// bytes from the next block on, with kRedraw skipped.
std::vector<int> firstCodes(DrawSource& source, int n) {
    std::vector<int> codes;
    while (codes.size() < static_cast<std::size_t>(n)) {
        for (const unsigned char byte : source.nextBlock()) {
            if (byte != DrawSource::kRedraw && codes.size() < static_cast<std::size_t>(n))
                codes.push_back(byte);
        }
    }
    return codes;
}

} // namespace

TEST(DrawSource, SameSeedTextSameDraws) {
    DrawSource a(DrawSource::seedKey("7"));
    DrawSource b(DrawSource::seedKey("7"));
    DrawSource c(DrawSource::seedKey("8"));
    const auto codesA = firstCodes(a, 50000);
    EXPECT_EQ(codesA, firstCodes(b, 50000));
    EXPECT_NE(codesA, firstCodes(c, 50000));
}

TEST(DrawSource, PinnedDrawsForOneSeed) {
    // Guards the key derivation and the keystream layout: a change here
    // changes every seeded batch users may have relied on.
    DrawSource source(DrawSource::seedKey("7"));
    EXPECT_EQ(firstCodes(source, 12),
              (std::vector<int>{171, 120, 229, 187, 209, 159, 231, 18, 90, 131, 236, 183}));
}

TEST(DrawSource, PinnedDrawsPastTheFirstBlock) {
    // Each block has its own nonce; the second block and one far beyond
    // (index 256, where a nonce's byte order shows) are pinned too.
    DrawSource source(DrawSource::seedKey("7"));
    source.nextBlock();
    EXPECT_EQ(firstCodes(source, 12),
              (std::vector<int>{217, 115, 68, 143, 192, 247, 66, 200, 209, 14, 61, 5}));
    for (int block = 2; block < 256; ++block)
        source.nextBlock();
    EXPECT_EQ(firstCodes(source, 12),
              (std::vector<int>{65, 236, 246, 169, 103, 42, 23, 136, 195, 207, 65, 33}));
}

TEST(DrawSource, SystemKeysDiffer) {
    std::set<DrawSource::Key> keys;
    for (int i = 0; i < 8; ++i)
        keys.insert(DrawSource::systemKey());
    EXPECT_EQ(keys.size(), 8u);
}

TEST(DrawSource, CodesAreUniformOverZeroTo254) {
    DrawSource source(DrawSource::seedKey("uniformity"));
    std::array<std::uint64_t, 256> counts{};
    for (const int code : firstCodes(source, 255 * 4000))
        ++counts[static_cast<std::size_t>(code)];
    EXPECT_EQ(counts[255], 0u);
    std::array<bool, 256> range{};
    range.fill(true);
    range[255] = false;
    EXPECT_LT(chiSquare(counts, range), chiSquareOneInAMillion(254));
}

TEST(DrawSource, EveryKeystreamByteIsHandedOutOnce) {
    DrawSource source(DrawSource::seedKey("blocks"));
    const auto first = source.nextBlock();
    const std::vector<unsigned char> stream(first.begin(), first.end());
    ASSERT_EQ(stream.size(), DrawSource::kBlockSize);
    const auto next = source.nextBlock();
    ASSERT_EQ(next.size(), DrawSource::kBlockSize);
    EXPECT_FALSE(std::equal(next.begin(), next.end(), stream.begin()));
}
