// SPDX-License-Identifier: GPL-3.0-or-later

// The five character classes and the table of codes a choice of them allows.
#include "generator/char_classes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace keswold;

namespace {

constexpr ClassChoice kAll{true, true, true, true, true};

int countAllowed(const ClassChoice& choice) {
    int n = 0;
    for (int code = 0; code < 256; ++code)
        n += CharAllowed(code, choice);
    return n;
}

} // namespace

TEST(CharAllowed, ClassBoundariesWithEveryClassChosen) {
    for (int code : {33, 47, 48, 57, 58, 64, 65, 90, 97, 122, 128, 254, 255})
        EXPECT_TRUE(CharAllowed(code, kAll)) << code;
    for (int code : {-1, 0, 31, 32, 91, 92, 96, 123, 126, 127, 256, 1000, -32768})
        EXPECT_FALSE(CharAllowed(code, kAll)) << code;
}

TEST(CharAllowed, NothingWithNoClassChosen) {
    EXPECT_EQ(countAllowed({}), 0);
}

TEST(CharAllowed, EachClassAdmitsExactlyItsOwnCodes) {
    const struct {
        ClassChoice choice;
        int first, last, size;
    } classes[] = {
        {{.upper = true}, 65, 90, 26},       {{.lower = true}, 97, 122, 26},
        {{.numeric = true}, 48, 57, 10},     {{.symbols = true}, 33, 64, 22},
        {{.extended = true}, 128, 255, 128},
    };
    for (const auto& c : classes) {
        EXPECT_EQ(countAllowed(c.choice), c.size);
        for (int code = 0; code < 256; ++code) {
            if (CharAllowed(code, c.choice)) {
                EXPECT_GE(code, c.first);
                EXPECT_LE(code, c.last);
            }
        }
    }
}

TEST(CharAllowed, SymbolsAreTheTwoRunsOnly) {
    const ClassChoice symbols{.symbols = true};
    for (int code = 0; code < 256; ++code) {
        const bool expected = (code >= 33 && code <= 47) || (code >= 58 && code <= 64);
        EXPECT_EQ(CharAllowed(code, symbols), expected) << code;
    }
}

TEST(AllowedCodes, HoldsExactlyTheChosenRuns) {
    struct Run {
        int first, last;
    };
    const struct {
        const char* what;
        ClassChoice choice;
        std::vector<Run> runs;
    } cases[] = {
        {.what = "nothing", .choice = {}, .runs = {}},
        {.what = "upper, numeric, extended",
         .choice = {.upper = true, .numeric = true, .extended = true},
         .runs = {{48, 57}, {65, 90}, {128, 255}}},
        {.what = "lower, symbols",
         .choice = {.lower = true, .symbols = true},
         .runs = {{33, 47}, {58, 64}, {97, 122}}},
        {.what = "every class", .choice = kAll, .runs = {{33, 90}, {97, 122}, {128, 255}}},
    };
    for (const auto& c : cases) {
        const AllowedCodes table = allowedCodes(c.choice);
        for (int code = 0; code < 256; ++code) {
            bool expected = false;
            for (const Run& run : c.runs)
                expected = expected || (code >= run.first && code <= run.last);
            EXPECT_EQ(table[code], expected) << c.what << ": " << code;
            EXPECT_EQ(CharAllowed(code, c.choice), expected) << c.what << ": " << code;
        }
    }
}
