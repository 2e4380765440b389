// A main window for a test: shown offscreen, its controls found by name, its
// beeps counted.
#pragma once

#include "ui/main_window.h"
#include "ui/password_list_model.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<keswold::MainWindow>([this] { ++beeps; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <typename Widget = QWidget> Widget* control(const char* name) const {
        auto* widget = window->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QCheckBox* box(const char* name) const { return control<QCheckBox>(name); }
    QLineEdit* field(const char* name) const { return control<QLineEdit>(name); }

    void click(const char* name) const { QTest::mouseClick(control(name), Qt::LeftButton); }

    // Replaces a field's text as if the user had selected it all and typed.
    void type(const char* name, const QString& text) const {
        QLineEdit* edit = field(name);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // Ticks exactly the named class boxes.
    void chooseClasses(std::initializer_list<const char*> names) const {
        for (const char* name : {"chkUpper", "chkLower", "chkNumeric", "chkSymbols", "chkExtended"})
            box(name)->setChecked(false);
        for (const char* name : names)
            box(name)->setChecked(true);
    }

    const std::vector<std::string>& passwords() const { return window->passwordList().passwords(); }

    int beeps = 0;
    std::unique_ptr<keswold::MainWindow> window;
};
