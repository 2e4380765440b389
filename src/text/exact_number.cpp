// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/exact_number.h"

#include "text/numeric_text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace keswold {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A decimal number as its significant digits (no leading or trailing zeros)
// and the power of ten of the first; zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    long long magnitude = 0;
    bool operator==(const Decimal&) const = default;
};

// Reads a trimmed decimal into digits and the power of ten of its first digit, or nullopt when no
// digit is read, when an exponent marker has nothing after it, or when anything follows the
// number; for "-0.50" the digits are "5" and the magnitude is 1 - 1 - 1 = -1.
std::optional<Decimal> decimalOf(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    Decimal number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number.negative = text[i++] == '-';
    std::string digits;
    long long pointAt = -1; // digits before the point
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            digits += text[i];
        else if (text[i] == '.' && pointAt < 0)
            pointAt = static_cast<long long>(digits.size());
        else
            break;
    }
    // A sign or a point alone has no digits, so it is not a number; "5." and ".5" are.
    if (digits.empty())
        return std::nullopt;
    if (pointAt < 0)
        pointAt = static_cast<long long>(digits.size());
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        bool negative = false;
        if (++i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        if (i == text.size())
            return std::nullopt;
        for (; i < text.size() && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
        if (negative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    const std::size_t first = digits.find_first_not_of('0');
    // Every zero gets the same Decimal, not negative, so "-0" equals "0".
    if (first == std::string::npos)
        return Decimal{}; // zero, whatever its sign
    number.digits = digits.substr(first, digits.find_last_not_of('0') + 1 - first);
    // For "32e3": point after 2 digits, first at 0, so 2 - 0 - 1 + 3 = 4.
    number.magnitude = pointAt - static_cast<long long>(first) - 1 + exponent;
    return number;
}

} // namespace

bool readsAsWritten(std::string_view text) {
    const std::optional<Decimal> written = decimalOf(text);
    // If the rewritten text does not parse, its nullopt never equals `written`, so the answer is
    // false.
    return written && decimalOf(textForm(readNumber(text))) == written;
}

} // namespace keswold
