// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/windows1252.h"

#include <gtest/gtest.h>

using namespace keswold;

TEST(Windows1252, Utf8OfEveryByteDecodesToItsCharacter) {
    // A small UTF-8 decoder of our own, enough for one to three bytes.
    const auto decode = [](const std::string& utf8) -> char32_t {
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
        if (utf8.size() == 1)
            return b(0) < 0x80 ? b(0) : 0xFFFFFFFF;
        if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80)
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 &&
            (b(2) & 0xC0) == 0x80)
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        return 0xFFFFFFFF;
    };
    for (int byte = 0; byte < 256; ++byte) {
        char out[3];
        const std::string utf8(out, utf8OfWindows1252(static_cast<unsigned char>(byte), out));
        EXPECT_EQ(decode(utf8), unicodeOfWindows1252(static_cast<unsigned char>(byte))) << byte;
    }
    const struct {
        unsigned char byte;
        char16_t code;
        bool assigned;
    } known[] = {{'A', u'A', true},    {0, 0, true},         {127, 127, true},
                 {0x80, 0x20AC, true}, {0x81, 0x81, false},  {0x8D, 0x8D, false},
                 {0x99, 0x2122, true}, {0x9F, 0x0178, true}, {0xA0, 0xA0, true},
                 {0xFE, 0xFE, true}};
    for (const auto& k : known) {
        EXPECT_EQ(unicodeOfWindows1252(k.byte), k.code) << int(k.byte);
        EXPECT_EQ(isAssignedInWindows1252(k.byte), k.assigned) << int(k.byte);
    }
}

TEST(Windows1252, CodesOfUtf8TextAndWhatHasNone) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        char out[3];
        all.append(out, utf8OfWindows1252(static_cast<unsigned char>(byte), out));
    }
    std::string codes;
    std::string unmapped;
    ASSERT_TRUE(windows1252OfUtf8(all, codes, unmapped));
    ASSERT_EQ(codes.size(), 256u);
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(static_cast<unsigned char>(codes[byte]), byte);

    const struct {
        const char* text;
        const char* unmapped;
    } refused[] = {
        {"ab\u03A9c", "\u03A9"},                  // Greek capital omega: not in Windows-1252
        {"\u0080", "\u0080"},                     // the euro sign's code is 128, not U+0080
        {"x\xC3", "\xC3"},                        // cut short
        {"\xC0\x80", "\xC0"},                     // overlong
        {"\xED\xA0\x80", "\xED"},                 // a surrogate
        {"\xF0\x9F\x94\x91", "\xF0\x9F\x94\x91"}, // beyond the 16-bit plane
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(windows1252OfUtf8(r.text, codes, unmapped)) << r.text;
        EXPECT_EQ(unmapped, r.unmapped) << r.text;
    }
}
