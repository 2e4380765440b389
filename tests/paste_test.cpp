// Pasting through the clipboard: long texts, line breaks, tabs, NUL
// characters and right-to-left text. Each field keeps what fits, the length
// field still settles on a whole number, and Generate works from what is left.
#include "window_fixture.h"

#include "text/numeric_text.h"

#include <QApplication>
#include <QClipboard>

using namespace std::literals;

namespace {

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Written with the sv suffix, so that NUL characters are kept.
QString utf16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

class PasteTest : public WindowTest {
  protected:
    // Pastes `text` with Ctrl+V over the whole of the field, or, when
    // `caret` is given, at that position with nothing selected.
    void paste(const char* name, const QString& text, int caret = -1) const {
        QApplication::clipboard()->setText(text);
        QLineEdit* edit = field(name);
        edit->setFocus();
        if (caret < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(caret);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_F(PasteTest, EveryFieldKeepsWhatFitsAndGenerateUsesIt) {
    const QString hebrew = QString::fromUtf8("שלום");
    const struct {
        const char* what;
        QString pasted;
        QString length; // the length field afterwards
        int passwords;  // the batch Generate makes; 0 when it beeps instead
        int passwordLength;
    } cases[] = {
        {"10 000 nines", QString(10000, '9'), "99", 9999, 99},
        {"10 000 digits", repeated("1234567890", 1000), "12", 1234, 12},
        {"10 000 letters", QString(10000, 'x'), "0", 0, 0},
        {"10 000 Hebrew letters", repeated(hebrew, 2500), "0", 0, 0},
        {"10 000 lines", repeated("9\n", 5000), "9", 9, 9},
        {"line breaks inside", "12\n34\r\n", "12", 12, 12},
        {"a line break first", "\n42", "0", 0, 0},
        {"tabs", "\t7\t8", "7", 7, 7},
        {"NUL characters inside", utf16(u"4\0 2\0"sv), "4", 4, 4},
        {"a NUL character first", QChar(u'\0') + QString("42"), "0", 0, 0},
        {"right-to-left words, then digits", hebrew + " 42", "0", 0, 0},
        {"digits, then right-to-left words", "42 " + hebrew, "42", 42, 42},
        {"Arabic-Indic digits", QString::fromUtf8("٤٢"), "0", 0, 0},
        {"a right-to-left mark, then digits", utf16(u"\u200F42"sv), "0", 0, 0},
    };
    click("optSeed");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        paste("txtLength", c.pasted);
        paste("txtTotalPasswords", c.pasted);
        paste("txtSeed", c.pasted);
        EXPECT_EQ(field("txtLength")->text(), c.length);
        EXPECT_EQ(field("txtTotalPasswords")->text(), c.pasted.left(4));
        EXPECT_EQ(field("txtSeed")->text(), c.pasted.left(80));

        const auto before = passwords();
        beeps = 0;
        click("cmdGenerate");
        if (c.passwords == 0) {
            EXPECT_EQ(beeps, 1);
            EXPECT_EQ(passwords(), before);
            EXPECT_EQ(field("txtSeed")->text(), c.pasted.left(80));
            continue;
        }
        EXPECT_EQ(beeps, 0);
        ASSERT_EQ(passwords().size(), static_cast<std::size_t>(c.passwords));
        for (const std::string& p : passwords())
            ASSERT_EQ(p.size(), static_cast<std::size_t>(c.passwordLength));
        const std::string seed = field("txtSeed")->text().toStdString();
        EXPECT_EQ(seed, keswold::textForm(keswold::readNumber(c.pasted.left(80).toStdString())));
    }
}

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
        type("txtLength", c.held);
        paste("txtLength", c.pasted, c.caret);
        EXPECT_EQ(field("txtLength")->text(), QString(c.shown)) << c.held << " at " << c.caret;
    }
}
