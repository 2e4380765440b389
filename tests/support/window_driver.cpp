// SPDX-License-Identifier: GPL-3.0-or-later

// Drives the real main window by the object names of its controls.
#include "window_driver.h"

#include "ui/password_list_model.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace keswold::testing {

// The handler is moved in first and then tested, so an empty std::function (the default argument)
// is replaced, while any handler the caller gives, such as one that only records a failure, is
// kept as it is.
WindowDriver::WindowDriver(MainWindow& window, MissingControl onMissing)
    : window_(window), onMissing_(std::move(onMissing)) {
    if (!onMissing_) {
        onMissing_ = [](const char* name) {
            std::fprintf(stderr, "no control named %s\n", name);
            std::exit(1);
        };
    }
}

void WindowDriver::click(const char* name) const {
    QTest::mouseClick(control(name), Qt::LeftButton);
}

void WindowDriver::type(const char* name, const QString& text) const {
    QLineEdit* edit = field(name);
    edit->setFocus();
    edit->selectAll();
    // With empty text QTest::keyClicks types nothing and the selection would stay, so Delete is
    // pressed instead to clear the selected text.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// The clipboard is filled before the key press, so Ctrl+V pastes exactly `text`; a negative caret
// selects all so the paste replaces the field, and any other value moves the cursor, which also
// drops the selection.
void WindowDriver::paste(const char* name, const QString& text, int caret) const {
    QApplication::clipboard()->setText(text);
    QLineEdit* edit = field(name);
    edit->setFocus();
    if (caret < 0)
        edit->selectAll();
    else
        edit->setCursorPosition(caret);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// QLineEdit::insert replaces the selection in one step, with no key events and without giving the
// field focus.
void WindowDriver::replaceText(const char* name, const QString& text) const {
    QLineEdit* edit = field(name);
    edit->selectAll();
    edit->insert(text);
}

// The state is compared first so that a box already showing `ticked` is not toggled back; going
// through click() lets the box's own click handling decide.
void WindowDriver::tick(const char* name, bool ticked) const {
    QCheckBox* checkBox = box(name);
    if (checkBox->isChecked() != ticked)
        checkBox->click();
}

// Unlike tick(), setChecked is called directly, so the boxes change whatever the user could click;
// all five are cleared first, then only the named ones are set.
void WindowDriver::chooseClasses(std::initializer_list<const char*> names) const {
    for (const char* name : kClassBoxes)
        box(name)->setChecked(false);
    for (const char* name : names)
        box(name)->setChecked(true);
}

// A reference into the window's list model, valid only while that window lives.
const std::vector<std::string>& WindowDriver::passwords() const {
    return window_.passwordList().passwords();
}

} // namespace keswold::testing
