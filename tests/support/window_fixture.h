// SPDX-License-Identifier: GPL-3.0-or-later

// A main window for a test: shown offscreen, driven by its controls' names,
// its beeps counted.
#pragma once

#include "window_driver.h"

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
#include <string_view>
#include <vector>

// Text written as a u"..."sv literal, so that NUL characters are kept.
inline QString utf16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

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
        return driver().control<Widget>(name);
    }
    QCheckBox* box(const char* name) const { return driver().box(name); }
    QLineEdit* field(const char* name) const { return driver().field(name); }
    void click(const char* name) const { driver().click(name); }
    void type(const char* name, const QString& text) const { driver().type(name, text); }
    void paste(const char* name, const QString& text, int caret = -1) const {
        driver().paste(name, text, caret);
    }
    void chooseClasses(std::initializer_list<const char*> names) const {
        driver().chooseClasses(names);
    }
    const std::vector<std::string>& passwords() const { return driver().passwords(); }

    // Made for each use: a test may replace the window.
    keswold::testing::WindowDriver driver() const {
        return keswold::testing::WindowDriver(
            *window, [](const char* name) { ADD_FAILURE() << "no control " << name; });
    }

    int beeps = 0;
    std::unique_ptr<keswold::MainWindow> window;
};
