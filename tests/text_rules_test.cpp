// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/numeric_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace keswold;

// readNumber takes the longest leading text that forms a decimal number and gives 0 when there is
// none: "1e+" reads 1 because the exponent has no digits, and "0x1F" stops after the 0. Too large
// a value saturates at the largest double and too small a one becomes 0.
TEST(ReadNumber, TakesTheLongestLeadingNumber) {
    const struct {
        const char* text;
        double number;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"+", 0},
        {"e5", 0},
        {"-.", 0},
        {"1e", 1},
        {"1e+", 1},
        {"12abc", 12},
        {"32e3", 32000},
        {"1E3", 1000},
        {"2.5e-1", 0.25},
        {".5", 0.5},
        {"1.", 1},
        {"007", 7},
        {"+5", 5},
        {"-5", -5},
        {" 42", 42},
        {"5x", 5},
        {"1.5.3", 1.5},
        {"3-4", 3},
        {"--5", 0},
        {"0x1F", 0},
        {"1,000", 1},
        {"-0.25", -0.25},
        {"1e400", std::numeric_limits<double>::max()},
        {"-1e400", -std::numeric_limits<double>::max()},
        {"1e-400", 0},
        {"0.000001e-400", 0},
        {"1e99999999999999999999", std::numeric_limits<double>::max()},
    };
    // EXPECT_EQ compares doubles exactly, so each expected value here is exactly representable or
    // matches the limit it saturates to.
    for (const auto& c : cases)
        EXPECT_EQ(readNumber(c.text), c.number) << '"' << c.text << '"';
}

// 400 nines overflow to the largest double, a long run of zeros after the point underflows to 0,
// and 100000 dashes hold no number at all.
TEST(ReadNumber, LongTextsAreReadWhole) {
    EXPECT_EQ(readNumber(std::string(400, '9')), std::numeric_limits<double>::max());
    EXPECT_EQ(readNumber("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(readNumber(std::string(100000, '-')), 0.0);
}

// Whole numbers print plainly up to 15 digits; 1e15 switches to exponent form with at least two
// exponent digits, negative zero prints as "0", and the largest double needs 17 significant
// digits.
TEST(TextForm, WritesPlainNumbers) {
    const struct {
        double number;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {7, "7"},
        {-12, "-12"},
        {32000, "32000"},
        {1e6, "1000000"},
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {2.25, "2.25"},
        {123456789012345, "123456789012345"},
        {1e15, "1e+15"},
        {1e-7, "1e-07"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textForm(c.number), c.text) << c.number;
}

// One pass through textForm must give text that reads back to the same double and then prints the
// same again, including for values that saturated, such as "1e400".
TEST(TextForm, ReadsBackToTheSameNumberAndText) {
    for (const char* text : {"0", "007", "12abc", "-3.75", "0.1", "1e15", "9e99", "1e-300",
                             "123456789012345678901234567890", "4.9e-324", "1e400", "-1e400",
                             "0.30000000000000004", "99999999999999.99"}) {
        const double number = readNumber(text);
        const std::string once = textForm(number);
        EXPECT_EQ(readNumber(once), number) << text;
        EXPECT_EQ(textForm(readNumber(once)), once) << text;
    }
}

// Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; values outside the range are
// clamped to -32768 or 32767, and NaN gives 0.
TEST(RoundToInt16, HalvesGoToTheEvenNeighbour) {
    const struct {
        double number;
        int whole;
    } cases[] = {
        {0.5, 0},         {1.5, 2},          {2.5, 2},     {3.5, 4},      {-2.5, -2},
        {-3.5, -4},       {0.4, 0},          {0.6, 1},     {-0.6, -1},    {10, 10},
        {32767, 32767},   {32767.4, 32767},  {4e4, 32767}, {9e99, 32767}, {-4e4, -32768},
        {-32768, -32768}, {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundToInt16(c.number), c.whole) << c.number;
}
