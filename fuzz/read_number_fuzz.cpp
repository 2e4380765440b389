// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a number from any text: the result is always finite, it is the
// number the C library's strtod finds in the same leading text (past the
// magnitudes a double can hold, the largest finite one or 0), and its text
// form reads back as the same number.
#include "fuzz_check.h"

#include "text/numeric_text.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using keswold::fuzz::quoted;

namespace {

// What strtod makes of the number at the start of `text`, for the texts where
// its syntax and ours agree: past blanks and one sign, a digit or a point
// that is not the start of a hexadecimal number.
struct Reference {
    bool comparable = false;
    double value = 0;
    bool outOfRange = false;
};

Reference strtodReading(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::string rest(text.substr(i));
    if (rest.empty() || !(rest[0] == '.' || (rest[0] >= '0' && rest[0] <= '9')))
        return {};
    if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return {};

    Reference ref;
    ref.comparable = true;
    errno = 0;
    ref.value = std::strtod(rest.c_str(), nullptr);
    ref.outOfRange = errno == ERANGE;
    if (negative)
        ref.value = -ref.value;
    return ref;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double number = keswold::readNumber(text);
    FUZZ_CHECK(std::isfinite(number), quoted(text));

    const std::string form = keswold::textForm(number);
    FUZZ_CHECK(keswold::readNumber(form) == number, quoted(text) + " written " + form);
    FUZZ_CHECK(keswold::textForm(keswold::readNumber(form)) == form, quoted(text) + " " + form);

    const Reference ref = strtodReading(text);
    if (!ref.comparable) {
        FUZZ_CHECK(number == 0, quoted(text) + " read as " + form);
    } else if (ref.outOfRange && std::isinf(ref.value)) {
        FUZZ_CHECK(number == std::copysign(DBL_MAX, ref.value), quoted(text) + " read as " + form);
    } else if (ref.outOfRange) {
        // Too small to hold: strtod may give the nearest subnormal, we may give 0.
        FUZZ_CHECK(number == ref.value || number == 0, quoted(text) + " read as " + form);
    } else {
        FUZZ_CHECK(number == ref.value,
                   quoted(text) + " read as " + form + ", strtod " + keswold::textForm(ref.value));
    }
    return 0;
}
