// SPDX-License-Identifier: GPL-3.0-or-later

// The text form of any double: it reads back as the same number, writing it
// again changes nothing, whole numbers below 1e15 are plain digits (as printf
// writes them), fractions between -1 and 1 start with 0 and the point, and
// the form always fits the seed field.
#include "fuzz_check.h"

#include "text/numeric_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using keswold::readNumber;
using keswold::textForm;

namespace {

std::string describe(double value, const std::string& form) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return std::string(text) + " written " + form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value = 0;
    std::memcpy(&value, data, std::min(size, sizeof value));
    const std::string form = textForm(value);

    FUZZ_CHECK(!form.empty() && form.size() <= 24, describe(value, form));
    FUZZ_CHECK(textForm(readNumber(form)) == form, describe(value, form));
    if (std::isnan(value)) {
        FUZZ_CHECK(form == "0", describe(value, form));
        return 0;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(form == textForm(std::copysign(DBL_MAX, value)), describe(value, form));
        return 0;
    }
    FUZZ_CHECK(readNumber(form) == value, describe(value, form));

    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char plain[32];
        std::snprintf(plain, sizeof plain, "%.0f", value == 0 ? 0.0 : value);
        FUZZ_CHECK(form == plain, describe(value, form));
    } else if (std::fabs(value) < 1 && form.find('e') == std::string::npos) {
        FUZZ_CHECK(form.rfind(value < 0 ? "-0." : "0.", 0) == 0, describe(value, form));
    }
    return 0;
}
