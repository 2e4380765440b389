// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/byte_text.h"
#include "ui/control_pictures.h"

#include <gtest/gtest.h>

using namespace keswold;

TEST(ByteText, EveryByteShowsAsAVisibleCharacter) {
    std::string all;
    for (int code = 0; code < 256; ++code)
        all.push_back(static_cast<char>(code));
    const QString shown = visibleText(all);
    ASSERT_EQ(shown.size(), 256);
    // A character the list draws a picture of need not be printable itself.
    for (int code = 0; code < 256; ++code) {
        const QChar c = shown[code];
        EXPECT_TRUE(c.isPrint() || hasPicture(c.unicode()))
            << code << " shows as U+" << std::hex << int(c.unicode());
    }
    EXPECT_EQ(shown[0], QChar(0x2400));
    EXPECT_EQ(shown[13], QChar(0x240D));
    EXPECT_EQ(shown[127], QChar(0x2421));
    EXPECT_EQ(shown[' '], QChar(' '));
    // The characters themselves, drawn as pictures: not a look-alike that a
    // search or a reader would take for another character.
    for (const int code : {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD}) {
        EXPECT_EQ(shown[code], QChar(code)) << code;
        EXPECT_TRUE(hasPicture(shown[code].unicode())) << code;
    }
    EXPECT_FALSE(hasPicture(u' '));
    EXPECT_FALSE(hasPicture(u'-'));
}

TEST(ByteText, BytesMapToWindows1252) {
    const std::string bytes = "A\x80\x8a\x99\xa9\xe9\xff";
    EXPECT_EQ(unicodeText(bytes), QString::fromUtf8("A€Š™©éÿ"));
    EXPECT_EQ(unicodeText(std::string("\r\n\0", 3)), QString("\r\n") + QChar(0));
    EXPECT_EQ(unicodeOfByte(0x8d), QChar(0x8d));
}

TEST(ByteText, ReadersHearBlankCharactersByName) {
    const struct {
        std::string bytes;
        const char* spoken;
    } cases[] = {
        {"Kx7pQ", "Kx7pQ"},
        {std::string("ab\0cd", 5), "ab null cd"},
        {"\t\n\r\x1b\x7f", "tab line feed carriage return escape delete"},
        {"a b", "a space b"},
        {"  ", "space space"},
        {"x\xa0y\xadz", "x no-break space y soft hyphen z"},
        {"\x81\x8d\x8f\x90\x9d",
         "high octet preset reverse line feed single shift three device control string "
         "operating system command"},
        {"\x80\xe9\x99", "€é™"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spokenText(c.bytes), QString::fromUtf8(c.spoken)) << c.spoken;

    // Every byte is heard: nothing is left as a blank or an unreadable code.
    for (int code = 0; code < 256; ++code) {
        const QString spoken = spokenText(std::string(1, static_cast<char>(code)));
        ASSERT_FALSE(spoken.isEmpty()) << code;
        for (const QChar ch : spoken)
            EXPECT_TRUE(ch.isPrint() && ch.category() != QChar::Other_Format) << code;
    }
}
