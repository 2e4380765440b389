// SPDX-License-Identifier: GPL-3.0-or-later

// Pasting through the clipboard: long texts, line breaks, tabs, NUL
// characters and right-to-left text. Each field keeps what fits, the length
// field still settles on a whole number, and Generate works from what is left.
#include "support/window_fixture.h"

using namespace std::literals;

namespace {

// Builds the text by appending `piece` `times` times, so it returns an empty string when `times`
// is zero or less. For example, repeated("9\n", 5000) is 10 000 characters that alternate a nine
// and a line break.
QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

using PasteTest = WindowTest;

// The same text goes into all three fields. Each field's text is then checked, and Generate runs
// once per case. Every case whose length field settles on "0" leaves `passwords` at 0, so it
// expects a beep and no new batch.
TEST_F(PasteTest, EveryFieldKeepsWhatFitsAndGenerateUsesIt) {
    const QString hebrew = QString::fromUtf8("שלום");
    const struct {
        const char* what;
        QString pasted;
        QString length;    // the length field afterwards
        int passwords = 0; // the batch Generate makes; 0 when it beeps instead
        int passwordLength = 0;
        const char* seed = nullptr; // the seed field after Generate, in its text form
    } cases[] = {
        {.what = "10 000 nines",
         .pasted = QString(10000, '9'),
         .length = "99",
         .passwords = 9999,
         .passwordLength = 99,
         .seed = "1e+80"},
        {.what = "10 000 digits",
         .pasted = repeated("1234567890", 1000),
         .length = "12",
         .passwords = 1234,
         .passwordLength = 12,
         .seed = "1.2345678901234568e+79"},
        {.what = "10 000 letters", .pasted = QString(10000, 'x'), .length = "0"},
        {.what = "10 000 Hebrew letters", .pasted = repeated(hebrew, 2500), .length = "0"},
        {.what = "10 000 lines",
         .pasted = repeated("9\n", 5000),
         .length = "9",
         .passwords = 9,
         .passwordLength = 9,
         .seed = "9"},
        {.what = "line breaks inside",
         .pasted = "12\n34\r\n",
         .length = "12",
         .passwords = 12,
         .passwordLength = 12,
         .seed = "12"},
        {.what = "a line break first", .pasted = "\n42", .length = "0"},
        {.what = "tabs",
         .pasted = "\t7\t8",
         .length = "7",
         .passwords = 7,
         .passwordLength = 7,
         .seed = "7"},
        {.what = "NUL characters inside",
         .pasted = utf16(u"4\0 2\0"sv),
         .length = "4",
         .passwords = 4,
         .passwordLength = 4,
         .seed = "4"},
        {.what = "a NUL character first", .pasted = QChar(u'\0') + QString("42"), .length = "0"},
        {.what = "right-to-left words, then digits", .pasted = hebrew + " 42", .length = "0"},
        {.what = "digits, then right-to-left words",
         .pasted = "42 " + hebrew,
         .length = "42",
         .passwords = 42,
         .passwordLength = 42,
         .seed = "42"},
        {.what = "Arabic-Indic digits", .pasted = QString::fromUtf8("٤٢"), .length = "0"},
        {.what = "a right-to-left mark, then digits",
         .pasted = utf16(u"\u200F42"sv),
         .length = "0"},
    };
    click("optSeed");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from this paste, so nothing is carried over in the fields from the case
        // before.
        paste("txtLength", c.pasted);
        paste("txtTotalPasswords", c.pasted);
        paste("txtSeed", c.pasted);
        // Only a leading whole number survives here. "12\n34\r\n" gives "12", and "\n42" gives "0"
        // because the break comes before the digits.
        EXPECT_EQ(field("txtLength")->text(), c.length);
        // The count field keeps the first four characters just as they were pasted, breaks and
        // tabs included. For "12\n34\r\n" that is "12\n3", yet Generate still makes 12 passwords
        // from it.
        EXPECT_EQ(field("txtTotalPasswords")->text(), c.pasted.left(4));
        // The seed field keeps the first 80 characters. For 10 000 nines that is 80 nines, which
        // Generate later writes back as "1e+80".
        EXPECT_EQ(field("txtSeed")->text(), c.pasted.left(80));

        // This snapshot lets a refused Generate be shown to leave the list exactly as it was.
        const auto before = passwords();
        // Resetting the counter makes each case count only the beeps of its own Generate.
        beeps = 0;
        click("cmdGenerate");
        if (c.passwords == 0) {
            EXPECT_EQ(beeps, 1);
            EXPECT_EQ(passwords(), before);
            EXPECT_EQ(field("txtSeed")->text(), c.pasted.left(80));
            continue;
        }
        EXPECT_EQ(beeps, 0);
        // ASSERT_EQ ends the whole test on a wrong batch size, so the remaining cases do not run
        // after such a failure.
        ASSERT_EQ(passwords().size(), static_cast<std::size_t>(c.passwords));
        for (const std::string& p : passwords())
            ASSERT_EQ(p.size(), static_cast<std::size_t>(c.passwordLength));
        // After a successful Generate the seed field holds a number's text form instead of the
        // pasted text. For example, "9\n9\n…" becomes "9".
        EXPECT_EQ(field("txtSeed")->text(), c.seed);
    }
}

// Each case types one character, then pastes at the caret before or after it. The check is on what
// the length field shows once the two are merged.
TEST_F(PasteTest, PastingIntoPartOfTheLengthField) {
    const struct {
        const char* held;
        int caret;
        QString pasted;
        const char* shown;
    } cases[] = {
        {"1", 1, QString(10000, '9'), "19"},
        {"1", 0, QString(10000, '-'), "-1"},
        {"5", 0, ".5", "0"},   // ".5" is a half, written "0.5", kept as "0.", then 0
        {"9", 1, "\n\n", "9"}, // "9\n" reads as 9
        {"9", 0, "\t", "9"},   // a leading tab is passed over
        {"9", 0, utf16(u"\0"sv), "0"},
        {"7", 1, QString::fromUtf8("ש"), "7"},
    };
    for (const auto& c : cases) {
        // Typing first resets the field, so the caret position refers only to `held`.
        type("txtLength", c.held);
        paste("txtLength", c.pasted, c.caret);
        // The message carries the held text and the caret, because this loop has no SCOPED_TRACE.
        EXPECT_EQ(field("txtLength")->text(), QString(c.shown)) << c.held << " at " << c.caret;
    }
}
