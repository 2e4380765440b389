// SPDX-License-Identifier: GPL-3.0-or-later

// The length field's normalisation, with the field around it modelled: the
// field holds at most two characters, cuts whatever is written into it to
// that, and runs the normalisation on every change, including the changes
// the normalisation itself makes. From any text set into the field, and then
// from any edit of the settled text, the field must settle on a whole number
// from -9 to 99 after at most two rewrites; and normalising is idempotent.
#include "fuzz_check.h"

#include "text/length_field.h"
#include "text/numeric_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

using keswold::normalLengthText;
using keswold::fuzz::quoted;

namespace {

constexpr std::size_t kMaxLength = 2;

std::string cut(std::string text) {
    if (text.size() > kMaxLength)
        text.resize(kMaxLength);
    return text;
}

// A whole number from -9 to 99 in text form: 0, -1 to -9, 1 to 99.
bool isFieldNumber(const std::string& text) {
    const auto digit = [](char c, char low) { return c >= low && c <= '9'; };
    if (text == "0")
        return true;
    if (text.size() == 2 && text[0] == '-')
        return digit(text[1], '1');
    return (text.size() == 1 && digit(text[0], '1')) ||
           (text.size() == 2 && digit(text[0], '1') && digit(text[1], '0'));
}

void checkNormal(const std::string& text) {
    const std::string normal = normalLengthText(text);
    FUZZ_CHECK(normalLengthText(normal) == normal, quoted(text) + " gives " + normal);
    FUZZ_CHECK(keswold::readNumber(normal) == keswold::readNumber(text),
               quoted(text) + " gives " + normal);
}

// The field after `text` was written into it: the text as cut, then every
// rewrite of the change handler until one finds the text normal.
std::string settle(const std::string& written) {
    std::string text = cut(written);
    int rewrites = 0;
    for (;;) {
        checkNormal(text);
        const std::string normal = normalLengthText(text);
        if (normal == text)
            break;
        text = cut(normal);
        ++rewrites;
        FUZZ_CHECK(rewrites <= 2, quoted(written) + " still changing at " + quoted(text));
    }
    FUZZ_CHECK(isFieldNumber(text), quoted(written) + " settled on " + quoted(text));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    // Text set into the field as a whole, as a paste over all of it does.
    const std::string before = settle(input.ConsumeRandomLengthString(64));

    // Then one edit: a selection (maybe empty) replaced by typed or pasted
    // text, of which the field keeps what fits.
    const std::size_t from = input.ConsumeIntegralInRange<std::size_t>(0, before.size());
    const std::size_t to = input.ConsumeIntegralInRange<std::size_t>(from, before.size());
    const std::string inserted = input.ConsumeRemainingBytesAsString();
    const std::size_t room = kMaxLength - (before.size() - (to - from));
    const std::string edited =
        before.substr(0, from) + inserted.substr(0, room) + before.substr(to);
    if (edited == before)
        return 0; // no change, so the handler does not run

    const std::string after = settle(edited);
    if (edited.empty())
        FUZZ_CHECK(after == "0", quoted(before) + " emptied gives " + quoted(after));
    return 0;
}
