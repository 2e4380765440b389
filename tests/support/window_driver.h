// SPDX-License-Identifier: GPL-3.0-or-later

// Drives the real main window by the object names of its controls, as a user
// would: the one place that knows how tests, fuzzers and benchmarks find a
// control, type or paste into a field and tick the class boxes.
#pragma once

#include "ui/main_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace keswold::testing {

// The five class boxes, in the order the window shows them.
inline constexpr std::array<const char*, 5> kClassBoxes = {"chkUpper", "chkLower", "chkNumeric",
                                                           "chkSymbols", "chkExtended"};
inline constexpr const char* kUseAllBox = "chkAllChars";

class WindowDriver {
  public:
    // Called with the object name of a control the window does not have.
    using MissingControl = std::function<void(const char* name)>;

    // By default a missing control is reported on standard error and ends
    // the program: every caller would otherwise go on with a null pointer.
    explicit WindowDriver(MainWindow& window, MissingControl onMissing = {});

    MainWindow& window() const { return window_; }

    template <typename Widget = QWidget> Widget* control(const char* name) const {
        auto* widget = window_.findChild<Widget*>(name);
        if (!widget)
            onMissing_(name);
        return widget;
    }
    QCheckBox* box(const char* name) const { return control<QCheckBox>(name); }
    QLineEdit* field(const char* name) const { return control<QLineEdit>(name); }

    // A left click in the middle of the control.
    void click(const char* name) const;

    // Replaces a field's text as if the user had selected it all and typed.
    void type(const char* name, const QString& text) const;

    // Pastes `text` with Ctrl+V over the whole of the field, or, when
    // `caret` is given, at that position with nothing selected.
    void paste(const char* name, const QString& text, int caret = -1) const;

    // Puts `text` over the whole field as a paste does, without the clipboard.
    void replaceText(const char* name, const QString& text) const;

    // Clicks the box if it does not already show `ticked`; a locked box
    // ignores the click, as it ignores the user's.
    void tick(const char* name, bool ticked) const;

    // Ticks exactly the named class boxes.
    void chooseClasses(std::initializer_list<const char*> names) const;

    const std::vector<std::string>& passwords() const;

  private:
    MainWindow& window_;
    MissingControl onMissing_;
};

} // namespace keswold::testing
