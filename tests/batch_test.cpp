#include "generator/batch.h"

#include "random/draw_source.h"
#include "support/stats.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace keswold;

namespace {

std::vector<std::string> seededBatch(int count, int length, const AllowedCodes& allowed,
                                     std::string_view seed = "42") {
    DrawSource source(DrawSource::seedKey(seed));
    return makeBatch(count, length, allowed, source);
}

} // namespace

TEST(Batch, OnlyAllowedCodesAppearAndAllEquallyOften) {
    const struct {
        const char* what;
        AllowedCodes allowed;
    } choices[] = {
        {"upper and lower", allowedCodes({.upper = true, .lower = true})},
        {"numeric", allowedCodes({.numeric = true})},
        {"symbols", allowedCodes({.symbols = true})},
        {"extended", allowedCodes({.extended = true})},
        {"every class", allowedCodes({true, true, true, true, true})},
        {"every code", everyCode()},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.what);
        const auto batch = seededBatch(2000, 99, choice.allowed);
        ASSERT_EQ(batch.size(), 2000u);
        std::array<std::uint64_t, 256> counts{};
        for (const std::string& password : batch) {
            ASSERT_EQ(password.size(), 99u);
            for (const char c : password)
                ++counts[static_cast<unsigned char>(c)];
        }
        EXPECT_EQ(counts[255], 0u) << "code 255 is never drawn";
        AllowedCodes reachable = choice.allowed;
        reachable[255] = false;
        int cells = 0;
        for (int code = 0; code < 256; ++code) {
            if (!reachable[code]) {
                EXPECT_EQ(counts[code], 0u) << code;
            }
            cells += reachable[code];
        }
        EXPECT_LT(chiSquare(counts, reachable), chiSquareOneInAMillion(cells - 1));
    }
}

TEST(Batch, CountsAndLengthsOutsideTheUsualRange) {
    const AllowedCodes letters = allowedCodes({.upper = true});
    EXPECT_TRUE(seededBatch(0, 10, letters).empty());
    EXPECT_TRUE(seededBatch(-5, 10, letters).empty());
    EXPECT_EQ(seededBatch(4, 0, letters), std::vector<std::string>(4));
    EXPECT_EQ(seededBatch(4, -3, letters), std::vector<std::string>(4));
    EXPECT_EQ(seededBatch(32767, 1, letters).size(), 32767u);
}

TEST(Batch, RefusesWhenNoCodeCanBeDrawn) {
    AllowedCodes only255{};
    only255[255] = true;
    EXPECT_THROW(seededBatch(1, 1, AllowedCodes{}), std::invalid_argument);
    EXPECT_THROW(seededBatch(1, 1, only255), std::invalid_argument);
    EXPECT_NO_THROW(seededBatch(1, 0, AllowedCodes{}));
}

TEST(Batch, SameSeedSameBatch) {
    const AllowedCodes allowed = allowedCodes({.lower = true, .numeric = true});
    EXPECT_EQ(seededBatch(100, 20, allowed, "9"), seededBatch(100, 20, allowed, "9"));
    EXPECT_NE(seededBatch(100, 20, allowed, "9"), seededBatch(100, 20, allowed, "10"));
}

TEST(Batch, PinnedBatchForOneSeed) {
    // A change to the draws changes this batch: say why when it does.
    EXPECT_EQ(seededBatch(3, 10, allowedCodes({.upper = true, .lower = true}), "7"),
              (std::vector<std::string>{"xZpkUPWoBM", "aHZJHXvZxp", "vHMgusznVb"}));
}
