// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/windows1252.h"

#include "text/utf8.h"

namespace keswold {
namespace {

// Windows-1252 codes 128-159; 0 marks the five codes it leaves unassigned.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char16_t unicodeOfWindows1252(unsigned char byte) {
    if (byte >= 128 && byte < 160 && kHighControls[byte - 128])
        return kHighControls[byte - 128];
    return byte;
}

bool isAssignedInWindows1252(unsigned char byte) {
    return byte < 128 || byte >= 160 || kHighControls[byte - 128] != 0;
}

int utf8OfWindows1252(unsigned char byte, char* out) {
    const char16_t code = unicodeOfWindows1252(byte);
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
}

std::size_t utf8LengthOfWindows1252(std::string_view codes) {
    std::size_t length = 0;
    for (const char c : codes) {
        const char16_t code = unicodeOfWindows1252(static_cast<unsigned char>(c));
        length += code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
    }
    return length;
}

std::string utf8OfWindows1252(std::string_view codes) {
    std::string text;
    text.reserve(utf8LengthOfWindows1252(codes));
    for (const char c : codes) {
        char bytes[3];
        text.append(bytes, static_cast<std::size_t>(
                               utf8OfWindows1252(static_cast<unsigned char>(c), bytes)));
    }
    return text;
}

std::optional<unsigned char> windows1252OfUnicode(char32_t character) {
    for (int byte = 0; byte < 256; ++byte)
        if (unicodeOfWindows1252(static_cast<unsigned char>(byte)) == character)
            return static_cast<unsigned char>(byte);
    return std::nullopt;
}

bool windows1252OfUtf8(std::string_view utf8, std::string& codes, std::string& unmapped) {
    codes.clear();
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [code, length] = decodeUtf8(utf8.substr(at));
        if (length == 0) {
            unmapped = utf8.substr(at, 1);
            return false;
        }
        const std::optional<unsigned char> byte = windows1252OfUnicode(code);
        if (!byte) {
            unmapped = utf8.substr(at, length);
            return false;
        }
        codes += static_cast<char>(*byte);
        at += length;
    }
    return true;
}

} // namespace keswold
