// SPDX-License-Identifier: GPL-3.0-or-later

// How the window's number fields are read and written back: the leading
// decimal number of a text, the plain text form of a number, and rounding to
// the 16-bit whole numbers that lengths and counts are kept in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keswold {

// The number at the start of the text: optional blanks, an optional sign,
// digits with an optional decimal point and fraction, and an optional
// exponent ("12abc" is 12, "32e3" is 32000, ".5" is 0.5). Text that does not
// start with a number reads as 0. Magnitudes beyond a double's range read as
// the largest finite double of that sign; ones too small to hold read as 0.
double readNumber(std::string_view text);

// The plain text form of a number: whole numbers as their digits with no
// sign for zero and no leading zeros ("7", "-12"), fractions with a leading
// zero ("0.5"), and very large or very small magnitudes in exponent form.
// readNumber(textForm(x)) == x for every finite x, so rewriting a field
// twice changes nothing the second time.
std::string textForm(double value);

// The nearest signed 16-bit whole number, a half going to the even
// neighbour (2.5 gives 2, 3.5 gives 4). Values outside the range are
// clamped to it; NaN gives 0.
std::int16_t roundToInt16(double value);

} // namespace keswold
