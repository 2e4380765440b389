// SPDX-License-Identifier: GPL-3.0-or-later

// Password bytes as Unicode: each byte is a character of Windows-1252, the
// single-byte character set passwords are made in. The window shows them this
// way and keswold-cli writes them this way as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keswold {

// The Unicode code point of a Windows-1252 byte. The five bytes that
// Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// Latin-1 control of the same code.
char16_t unicodeOfWindows1252(unsigned char byte);

// Whether Windows-1252 assigns a character to the byte.
bool isAssignedInWindows1252(unsigned char byte);

// Writes the UTF-8 of unicodeOfWindows1252(byte) to `out`, which has room for
// three bytes, and returns how many it wrote (one to three).
int utf8OfWindows1252(unsigned char byte, char* out);

// The UTF-8 of a password's codes, as a login receives it when typed: its
// exact size reserved first, so that no copy is left behind by a regrowth.
std::string utf8OfWindows1252(std::string_view codes);

// How many bytes the UTF-8 of `codes` takes.
std::size_t utf8LengthOfWindows1252(std::string_view codes);

// The byte whose character is `character`, the reverse of
// unicodeOfWindows1252(); nullopt when Windows-1252 has none.
std::optional<unsigned char> windows1252OfUnicode(char32_t character);

// The Windows-1252 codes of the characters of UTF-8 text, one per character,
// the reverse of utf8OfWindows1252(). When a character has no code, or the
// text is not UTF-8, returns false and puts that character (or the first
// byte that is not UTF-8) in `unmapped`.
bool windows1252OfUtf8(std::string_view utf8, std::string& codes, std::string& unmapped);

} // namespace keswold
