// SPDX-License-Identifier: GPL-3.0-or-later

// Enter and the keypad's Enter press a focused push button, as Space does,
// without making it the window's default button.
#pragma once

class QAbstractButton;

namespace keswold {

void pressOnEnter(QAbstractButton* button);

} // namespace keswold
