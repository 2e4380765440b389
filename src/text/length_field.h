// SPDX-License-Identifier: GPL-3.0-or-later

// What the length field turns a text into after an edit: the text form of the
// number it reads as. Kept apart from the window so that the rule can be
// checked on any text without a display.
#pragma once

#include <string>
#include <string_view>

namespace keswold {

// The text the length field rewrites `text` to: textForm(readNumber(text)).
// An empty text gives "0". The result is always normal, that is
// normalLengthText(normalLengthText(t)) == normalLengthText(t).
std::string normalLengthText(std::string_view text);

} // namespace keswold
