// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/numeric_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace keswold {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The extent of a decimal number at the start of `text`, sign excluded.
struct NumberExtent {
    std::size_t length = 0;  // characters of mantissa and exponent
    long long magnitude = 0; // decimal exponent of the leading significant digit
    bool hasSignificantDigit = false;
};

NumberExtent scanNumber(std::string_view text) {
    NumberExtent extent;
    std::size_t i = 0;
    long long integerDigits = 0; // significant digits before the point
    long long fractionZeros = 0; // zeros after the point before the first significant digit
    bool anyDigit = false;

    for (; i < text.size() && isDigit(text[i]); ++i) {
        anyDigit = true;
        if (integerDigits > 0 || text[i] != '0')
            ++integerDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            anyDigit = true;
            if (integerDigits == 0 && !extent.hasSignificantDigit) {
                if (text[i] == '0')
                    ++fractionZeros;
                else
                    extent.hasSignificantDigit = true;
            }
        }
    }
    if (!anyDigit)
        return {};
    if (integerDigits > 0)
        extent.hasSignificantDigit = true;

    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            negative = text[j++] == '-';
        if (j < text.size() && isDigit(text[j])) {
            for (; j < text.size() && isDigit(text[j]); ++j)
                exponent = std::min(exponent * 10 + (text[j] - '0'), 1'000'000'000LL);
            if (negative)
                exponent = -exponent;
            i = j;
        }
    }
    extent.length = i;
    extent.magnitude = (integerDigits > 0 ? integerDigits - 1 : -(fractionZeros + 1)) + exponent;
    return extent;
}

} // namespace

double readNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-'))
        negative = text[start++] == '-';
    text.remove_prefix(start);

    const NumberExtent extent = scanNumber(text);
    if (extent.length == 0 || !extent.hasSignificantDigit)
        return 0.0;

    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + extent.length, value);
    if (error == std::errc::result_out_of_range)
        value = extent.magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    else if (error != std::errc{} || end != text.data() + extent.length)
        value = 0.0;
    return negative ? -value : value;
}

std::string textForm(double value) {
    if (!std::isfinite(value))
        value = std::isnan(value) ? 0.0 : std::copysign(std::numeric_limits<double>::max(), value);
    if (value == 0.0)
        return "0"; // also for -0

    char buffer[64];
    std::to_chars_result result;
    // Whole numbers are written out in full while that stays short; beyond
    // that the shortest form that reads back exactly is used.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::int16_t roundToInt16(double value) {
    if (std::isnan(value))
        return 0;
    if (value <= std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    if (value >= std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    double whole = std::floor(value);
    const double rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return static_cast<std::int16_t>(whole);
}

} // namespace keswold
