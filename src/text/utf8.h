// SPDX-License-Identifier: GPL-3.0-or-later

// Reading UTF-8: one character at a time, and whether text is well-formed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace keswold {

// The code point of the UTF-8 sequence at the start of `text` and its
// length, or a length of 0 when it is not well-formed UTF-8 (overlong forms
// and surrogates included) or `text` is empty.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text);

// Whether the whole of `text` is well-formed UTF-8.
bool isUtf8(std::string_view text);

// Appends the UTF-8 of `code` (a Unicode scalar value) to `out`.
void appendUtf8(char32_t code, std::string& out);

} // namespace keswold
