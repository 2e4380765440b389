#include "random/draw_source.h"

#include "support/stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace keswold;

namespace {

std::vector<int> firstCodes(DrawSource& source, int n) {
    std::vector<int> codes;
    for (int i = 0; i < n; ++i)
        codes.push_back(source.nextCode());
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
    source.nextBlock(); // the rest of block 1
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
    for (int i = 0; i < 255 * 4000; ++i)
        ++counts[static_cast<std::size_t>(source.nextCode())];
    EXPECT_EQ(counts[255], 0u);
    std::array<bool, 256> range{};
    range.fill(true);
    range[255] = false;
    EXPECT_LT(chiSquare(counts, range), chiSquareOneInAMillion(254));
}

TEST(DrawSource, EveryKeystreamByteIsHandedOutOnce) {
    DrawSource reference(DrawSource::seedKey("blocks"));
    std::vector<unsigned char> stream;
    for (int i = 0; i < 2; ++i) {
        const auto block = reference.nextBlock();
        ASSERT_EQ(block.size(), DrawSource::kBlockSize);
        stream.insert(stream.end(), block.begin(), block.end());
    }

    // Single codes first: they are the stream's bytes with 255 skipped.
    DrawSource source(DrawSource::seedKey("blocks"));
    std::size_t used = 0;
    for (int i = 0; i < 100; ++i) {
        while (stream[used] == DrawSource::kRedraw)
            ++used;
        ASSERT_EQ(source.nextCode(), stream[used++]);
    }
    // Then the rest of that block, then the next block.
    const auto rest = source.nextBlock();
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), stream.begin() + used,
                           stream.begin() + DrawSource::kBlockSize));
    const auto next = source.nextBlock();
    EXPECT_TRUE(std::equal(next.begin(), next.end(), stream.begin() + DrawSource::kBlockSize,
                           stream.end()));
}
