// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/length_field.h"

#include "text/numeric_text.h"

namespace keswold {

std::string normalLengthText(std::string_view text) {
    return textForm(readNumber(text));
}

} // namespace keswold
