// SPDX-License-Identifier: GPL-3.0-or-later

// The beep the window sounds when it refuses to generate, as the desktop
// hears it: Qt's own beep, except on Wayland, where Qt makes no sound.
#pragma once

#include "ui/main_window.h"

namespace keswold {

// On Wayland: the compositor's system bell where it offers one, otherwise the
// sound theme's bell. Elsewhere (X11): QApplication::beep(). Each beep is
// logged, with the way it went, under the category "keswold.beep".
MainWindow::Beep desktopBeep();

} // namespace keswold
