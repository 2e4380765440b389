// SPDX-License-Identifier: GPL-3.0-or-later

// The main window as it opens: its controls, captions, size, fonts and keys.
#include "support/window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>

// Checks the window before any input: the chosen character sets, Timer as the seeding choice, each
// field's text, limit, enabled state and right alignment, and where the focus starts.
TEST_F(WindowTest, StartsInItsInitialState) {
    EXPECT_EQ(window->objectName(), "frmMain");
    EXPECT_EQ(window->windowTitle(), "Keswold");
    EXPECT_EQ(window->passwordList().rowCount(), 0);

    const struct {
        const char* name;
        bool checked;
    } boxes[] = {{"chkUpper", true},    {"chkLower", true},     {"chkNumeric", false},
                 {"chkSymbols", false}, {"chkExtended", false}, {"chkAllChars", false}};
    for (const auto& b : boxes) {
        EXPECT_EQ(box(b.name)->isChecked(), b.checked) << b.name;
        EXPECT_TRUE(box(b.name)->isEnabled()) << b.name;
    }
    EXPECT_TRUE(control<QRadioButton>("optTimer")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("optSeed")->isChecked());

    const struct {
        const char* name;
        const char* text;
        int maxLength;
        bool enabled;
    } fields[] = {
        {.name = "txtLength", .text = "10", .maxLength = 2, .enabled = true},
        {.name = "txtTotalPasswords", .text = "10", .maxLength = 4, .enabled = true},
        {.name = "txtSeed", .text = "", .maxLength = 80, .enabled = false},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(field(f.name)->text(), f.text) << f.name;
        EXPECT_EQ(field(f.name)->maxLength(), f.maxLength) << f.name;
        EXPECT_EQ(field(f.name)->isEnabled(), f.enabled) << f.name;
        // The alignment is tested bit by bit, so a vertical flag set beside AlignRight still
        // passes; only the horizontal right bit is required.
        EXPECT_TRUE(field(f.name)->alignment() & Qt::AlignRight) << f.name;
    }
    EXPECT_TRUE(control("cmdGenerate")->isEnabled());
    EXPECT_TRUE(control("Command1")->isEnabled());
    // The focus starts on Picture1, not on a field, which is also where the tab walk in
    // TabVisitsTheControlsInOrder begins and ends.
    EXPECT_EQ(QApplication::focusWidget(), control("Picture1"));
}

TEST_F(WindowTest, CaptionsAndTooltipsReadAsWritten) {
    const struct {
        const char* name;
        const char* caption;
        const char* tooltip;
    } controls[] = {
        {"fraPasswords", "[ Passwords ]", ""},
        {"fraUse", "[ Characters ]", ""},
        {"fraOptions", "[ Options ]", ""},
        {"chkUpper", "Uppercase", "Use Uppercase Letters"},
        {"chkLower", "Lowercase", "Use Lowercase Letters"},
        {"chkNumeric", "Numeric", "Use Numbers"},
        {"chkSymbols", "Symbols", "Use Symbols"},
        {"chkExtended", "Extended", "Use Extended Characters"},
        {"chkAllChars", "Use All", "Use All Characters"},
        {"lblHowManyChars", "Length:", ""},
        {"lblNumPW1", "Passwords:", ""},
        {"optTimer", "Timer", "Use timer to generate randomized numbers"},
        {"optSeed", "Seed", "Generate random numbers based on a number you select"},
        {"cmdGenerate", "Generate", "Generate passwords"},
        {"Command1", "Save", "Save passwords to file"},
        {"txtLength", "10", "Length (in bytes) of passwords"},
        {"txtTotalPasswords", "10", "Number of passwords to generate"},
        {"txtSeed", "", "Seed number"},
        {"lstPasswords", nullptr, "Generated Passwords"},
        {"Picture1", nullptr, "Dunmarrow Keswold 2001 v2.0"},
    };
    // Every control's tooltip is compared, an empty expected one meaning none. A null caption
    // skips the caption check for the list and the picture. Group boxes give their caption through
    // title(), the rest through the "text" property, which for a line edit is its content.
    for (const auto& c : controls) {
        QWidget* widget = control(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->toolTip(), c.tooltip) << c.name;
        if (!c.caption)
            continue;
        QString caption;
        if (auto* frame = qobject_cast<QGroupBox*>(widget))
            caption = frame->title();
        else
            caption = widget->property("text").toString();
        EXPECT_EQ(caption, c.caption) << c.name;
    }

    // The bar holds exactly two actions: File opens a menu holding only Exit, while About has no
    // menu and acts straight from the bar.
    const QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), "File");
    EXPECT_EQ(bar[0]->menu()->objectName(), "mnu_file");
    EXPECT_EQ(bar[1]->text(), "About");
    EXPECT_EQ(bar[1]->objectName(), "mnu_about");
    EXPECT_EQ(bar[1]->menu(), nullptr) << "About is a command on the bar itself";
    const QList<QAction*> file = bar[0]->menu()->actions();
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(file[0]->text(), "Exit");
    EXPECT_EQ(file[0]->objectName(), "mnu_file_exit");
}

TEST_F(WindowTest, FixedSizeWithEveryControlInside) {
    const QWidget* client = window->centralWidget();
    // Equal minimum and maximum sizes pin the window, so together with the missing maximize hint
    // it cannot be resized, while minimizing is kept.
    EXPECT_EQ(client->size(), QSize(478, 404));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Only named, visible children are checked, so unnamed helpers are skipped. Mapping to the
    // client's coordinates lets controls nested in frames be measured against the whole client
    // area.
    for (QWidget* widget : client->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || !widget->isVisible())
            continue;
        const QRect inClient(widget->mapTo(client, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(client->rect().contains(inClient))
            << widget->objectName().toStdString() << " sticks out of the window";
    }
    // Symbols lies on top of Numeric where the two overlap.
    QWidget* numeric = control("chkNumeric");
    QWidget* symbols = control("chkSymbols");
    EXPECT_TRUE(numeric->geometry().intersects(symbols->geometry()));
    // childAt gives the topmost child at a point in the parent's coordinates, so at Symbols'
    // top-left corner, inside the overlap, it must be Symbols itself.
    EXPECT_EQ(numeric->parentWidget()->childAt(symbols->geometry().topLeft()), symbols);
}

TEST_F(WindowTest, FieldsAndListUseTheMachineReadableFace) {
    for (const char* name : {"txtLength", "txtTotalPasswords", "txtSeed", "lstPasswords"}) {
        // QFontInfo reports the face actually matched, not the one asked for, so a system without
        // OCRA fails here instead of silently using a fallback.
        const QFontInfo info(control(name)->font());
        EXPECT_EQ(info.family(), "OCRA") << name;
    }
    EXPECT_EQ(QFontInfo(control("cmdGenerate")->font()).family(), "DejaVu Sans");
}

TEST_F(WindowTest, TabVisitsTheControlsInOrder) {
    // Each Tab is sent to whatever holds the focus after the previous one, so one stop out of
    // place shifts every name after it.
    const auto walk = [this](Qt::KeyboardModifiers modifiers, int steps) {
        QStringList seen;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            seen << QApplication::focusWidget()->objectName();
        }
        return seen;
    };
    const QStringList timerOrder = {
        "chkAllChars", "chkNumeric",        "chkExtended", "chkSymbols", "chkLower",
        "chkUpper",    "txtTotalPasswords", "optTimer",    "txtLength",  "lstPasswords",
        "cmdGenerate", "Command1",          "Picture1"};
    EXPECT_EQ(walk(Qt::NoModifier, 13), timerOrder);

    // Shift+Tab from Picture1 visits the forward stops in reverse: the reversed order without its
    // last entry, Picture1, and then Picture1 again to close the loop, so the first stop is
    // Command1.
    QStringList backwards(timerOrder.rbegin() + 1, timerOrder.rend());
    backwards << "Picture1";
    EXPECT_EQ(walk(Qt::ShiftModifier, 13), backwards);

    // With Seed selected the seed field takes its turn, and the seeding
    // options are still one stop: the selected one.
    control<QRadioButton>("optSeed")->click();
    // The focus goes back to Picture1 so the Seed walk starts from the same place as the Timer
    // walk.
    control("Picture1")->setFocus();
    QStringList seedOrder = timerOrder;
    // Inserting txtSeed at 7 pushes optTimer to 8, where optSeed replaces it: the two options stay
    // one stop, the checked one, and the walk grows to 14 steps.
    seedOrder.insert(7, "txtSeed");
    seedOrder[8] = "optSeed";
    EXPECT_EQ(walk(Qt::NoModifier, 14), seedOrder);
}

TEST_F(WindowTest, ArrowKeysMoveTheSeedingChoice) {
    auto* timer = control<QRadioButton>("optTimer");
    auto* seed = control<QRadioButton>("optSeed");
    timer->setFocus();
    // Down on Timer both checks Seed and moves the focus to it, and checking Seed enables the seed
    // field.
    QTest::keyClick(timer, Qt::Key_Down);
    EXPECT_TRUE(seed->isChecked());
    EXPECT_TRUE(seed->hasFocus());
    EXPECT_TRUE(field("txtSeed")->isEnabled());
    QTest::keyClick(seed, Qt::Key_Up);
    EXPECT_TRUE(timer->isChecked());
    EXPECT_FALSE(field("txtSeed")->isEnabled());
}

TEST_F(WindowTest, FieldsStopAtTheirMaximumLength) {
    const struct {
        const char* name;
        int maxLength;
    } fields[] = {{"txtLength", 2}, {"txtTotalPasswords", 4}, {"txtSeed", 80}};
    // Seed is chosen first so that txtSeed is enabled and takes typing.
    control<QRadioButton>("optSeed")->click();
    for (const auto& f : fields) {
        // One character past the limit is typed and dropped: for txtLength, "111" leaves "11".
        // Pasting 200 characters over a selection is cut to the same limit, so pasting obeys
        // maxLength as typing does.
        type(f.name, QString(f.maxLength + 1, '1'));
        EXPECT_EQ(field(f.name)->text(), QString(f.maxLength, '1')) << f.name;

        QApplication::clipboard()->setText(QString(200, '2'));
        field(f.name)->selectAll();
        QTest::keyClick(field(f.name), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field(f.name)->text(), QString(f.maxLength, '2')) << f.name;
    }
}

TEST_F(WindowTest, EnterAndEscapeTriggerNoCommand) {
    // Neither key may start a batch (the list stays empty) or close the window, on fields, boxes,
    // options or the list alike.
    for (const char* name :
         {"txtLength", "txtTotalPasswords", "chkUpper", "optTimer", "lstPasswords"}) {
        control(name)->setFocus();
        QTest::keyClick(control(name), Qt::Key_Return);
        QTest::keyClick(control(name), Qt::Key_Escape);
    }
    EXPECT_EQ(window->passwordList().rowCount(), 0);
    EXPECT_TRUE(window->isVisible());
}

// Enter, keypad Enter and Space on the focused Generate each make a full batch of 10, the field's
// starting count.
TEST_F(WindowTest, EnterPressesTheFocusedGenerate) {
    auto* generate = control<QPushButton>("cmdGenerate");
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                {"Space", Qt::Key_Space, Qt::NoModifier}};
    for (const auto& k : keys) {
        // The batch is captured before each key, so every key must replace the previous batch with
        // a different one; the first key is compared against the empty list.
        const auto before = passwords();
        generate->setFocus();
        QTest::keyClick(generate, k.key, k.modifiers);
        EXPECT_EQ(passwords().size(), 10u) << k.what;
        EXPECT_NE(passwords(), before) << k.what << " made no new batch";
        // Pressed, but still not the window's default button.
        EXPECT_FALSE(generate->isDefault()) << k.what;
    }
    // None of the three keys may leave a beep counted by the fixture.
    EXPECT_EQ(beeps, 0);
}
