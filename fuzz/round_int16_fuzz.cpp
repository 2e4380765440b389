// SPDX-License-Identifier: GPL-3.0-or-later

// Rounding any double to a 16-bit whole number: the nearest one, halves to
// the even neighbour (as nearbyint rounds in the default mode), clamped to
// the range, NaN to 0.
#include "fuzz_check.h"

#include "text/numeric_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value = 0;
    std::memcpy(&value, data, std::min(size, sizeof value));
    const int whole = keswold::roundToInt16(value);

    int expected = 0;
    if (std::isnan(value))
        expected = 0;
    else if (value <= INT16_MIN)
        expected = INT16_MIN;
    else if (value >= INT16_MAX)
        expected = INT16_MAX;
    else
        expected = static_cast<int>(std::nearbyint(value));

    char detail[80];
    std::snprintf(detail, sizeof detail, "%a rounded to %d, expected %d", value, whole, expected);
    FUZZ_CHECK(whole == expected, std::string(detail));
    return 0;
}
