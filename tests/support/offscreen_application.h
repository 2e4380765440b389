// SPDX-License-Identifier: GPL-3.0-or-later

// The QApplication of a test, fuzzer or benchmark: on Qt's offscreen platform
// unless the caller chose another, so that no display is needed, and in the
// Fusion style, so that sizes and pictures do not depend on the desktop.
#pragma once

#include <QApplication>

namespace keswold::testing {

class OffscreenApplication {
  public:
    // `argc` must outlive the application, as QApplication's own must.
    OffscreenApplication(int& argc, char** argv);

  private:
    QApplication app_;
};

} // namespace keswold::testing
