// SPDX-License-Identifier: GPL-3.0-or-later

// The rules between the main window's controls: the length field settling on
// a whole number, Generate needing a class, Use All locking the classes.
#include "support/window_fixture.h"

#include <QSignalSpy>

using keswold::testing::kClassBoxes;

class InterlocksTest : public WindowTest {
  protected:
    QLineEdit* length() const { return field("txtLength"); }

    // One edit that leaves `text` in the length field, as pasting it over the
    // whole field does.
    void pasteLength(const QString& text) const { paste("txtLength", text); }
};

TEST_F(InterlocksTest, LengthFieldSettlesOnAWholeNumber) {
    const struct {
        const char* edited;
        const char* shown;
    } cases[] = {
        {"07", "7"}, {"00", "0"}, {"1.", "1"}, {"5x", "5"},  {"+5", "5"},  {"-", "0"},
        {".", "0"},  {".5", "0"}, {"ab", "0"}, {"-5", "-5"}, {"10", "10"}, {"99", "99"},
    };
    for (const auto& c : cases) {
        pasteLength("42");
        QSignalSpy changes(length(), &QLineEdit::textChanged);
        pasteLength(c.edited);
        EXPECT_EQ(length()->text(), c.shown) << c.edited;
        // The edit, then at most two rewrites: the handler never runs away.
        EXPECT_LE(changes.count(), 3) << c.edited;
    }
}

TEST_F(InterlocksTest, TypingIntoTheLengthField) {
    QLineEdit* field = length();
    field->setFocus();
    field->end(false);

    // Deleting the last character leaves 0, selected, so the next key replaces it.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "0");
    EXPECT_EQ(field->selectedText(), "0");
    QTest::keyClick(field, Qt::Key_8);
    EXPECT_EQ(field->text(), "8");

    // A 7 typed behind a 0 gives 7.
    type("txtLength", "0");
    field->end(false);
    QTest::keyClick(field, Qt::Key_7);
    EXPECT_EQ(field->text(), "7");

    // In front of a 5, a minus sign stays and a decimal point becomes 0.
    type("txtLength", "5");
    field->home(false);
    QTest::keyClick(field, Qt::Key_Minus);
    EXPECT_EQ(field->text(), "-5");
    type("txtLength", "5");
    field->home(false);
    QTest::keyClick(field, Qt::Key_Period);
    EXPECT_EQ(field->text(), "0");
}

TEST_F(InterlocksTest, CountAndSeedFieldsKeepWhatIsTyped) {
    type("txtTotalPasswords", "007");
    EXPECT_EQ(field("txtTotalPasswords")->text(), "007");
    click("optSeed");
    type("txtSeed", "0x12");
    EXPECT_EQ(field("txtSeed")->text(), "0x12");
}

TEST_F(InterlocksTest, GenerateNeedsSomeBoxTicked) {
    QWidget* generate = control("cmdGenerate");
    for (const char* name : {"chkUpper", "chkLower"})
        click(name);
    EXPECT_FALSE(generate->isEnabled()) << "no box ticked";

    for (const char* name : kClassBoxes) {
        click(name);
        EXPECT_TRUE(generate->isEnabled()) << name;
        click(name);
        EXPECT_FALSE(generate->isEnabled()) << name;
    }

    // "Use All" alone enables Generate and locks the classes, ticks untouched.
    box("chkUpper")->setChecked(true); // a tick to see survive the lock
    click("chkUpper");
    click("chkAllChars");
    EXPECT_TRUE(generate->isEnabled());
    for (const char* name : kClassBoxes)
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    EXPECT_FALSE(box("chkUpper")->isChecked());

    click("chkAllChars");
    EXPECT_FALSE(generate->isEnabled()) << "all five unticked again";
    for (const char* name : kClassBoxes)
        EXPECT_TRUE(box(name)->isEnabled()) << name;
}

TEST_F(InterlocksTest, LockedClassBoxesIgnoreMouseAndKeyboard) {
    click("chkAllChars");
    for (const char* name : kClassBoxes) {
        const bool before = box(name)->isChecked();
        click(name);
        QTest::keyClick(box(name), Qt::Key_Space);
        EXPECT_EQ(box(name)->isChecked(), before) << name;
    }
    EXPECT_TRUE(box("chkUpper")->isChecked());
    EXPECT_TRUE(box("chkLower")->isChecked());
}

TEST_F(InterlocksTest, SeedFieldFollowsTheSeedingOption) {
    QLineEdit* seed = field("txtSeed");
    click("optSeed");
    EXPECT_TRUE(seed->isEnabled());
    type("txtSeed", "123");
    click("optTimer");
    EXPECT_FALSE(seed->isEnabled());
    EXPECT_EQ(seed->text(), "123");
    click("optTimer");
    EXPECT_FALSE(seed->isEnabled());
    click("optSeed");
    EXPECT_TRUE(seed->isEnabled());
    EXPECT_EQ(seed->text(), "123");
}
