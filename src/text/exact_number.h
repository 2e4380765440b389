// SPDX-License-Identifier: GPL-3.0-or-later

// Whether a number field's text stands for the number it is read as: the
// window rewrites a seed to the number it reads, and keswold-cli refuses a
// seed the field would silently read as another number (a word as 0, a
// 29-digit seed rounded to a double's 17 digits).
#pragma once

#include <string_view>

namespace keswold {

// True when `text` is a decimal number alone (blanks around it, a sign,
// digits with an optional point and fraction, an optional exponent) and
// textForm(readNumber(text)) is the same number written another way:
// "007", "-0.50", "0.1" and "32e3" are; "abc", "12abc", "1e400" and
// "12345678901234567890123456789" are not.
bool readsAsWritten(std::string_view text);

} // namespace keswold
