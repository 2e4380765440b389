#include "text/windows1252.h"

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

std::optional<unsigned char> windows1252OfUnicode(char32_t character) {
    for (int byte = 0; byte < 256; ++byte)
        if (unicodeOfWindows1252(static_cast<unsigned char>(byte)) == character)
            return static_cast<unsigned char>(byte);
    return std::nullopt;
}

namespace {

// The code point of the UTF-8 sequence at the start of `text` and its
// length, or a length of 0 when it is not well-formed UTF-8 (overlong forms
// and surrogates included).
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length)
        return {0, 0};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

} // namespace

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
