// SPDX-License-Identifier: GPL-3.0-or-later

// Which character codes a set of keyboard layouts type alike, so that a
// password stays the same whichever of them a console or prompt is set to.
#pragma once

#include "generator/char_classes.h"

#include <string>
#include <string_view>

namespace keswold::keyboard {

struct TypeableCodes {
    AllowedCodes codes{};
    std::string error; // one line; empty when the codes are good
    // The error is the system's (its keyboard libraries or layout data), not
    // the list's.
    bool dataUnreadable = false;
};

// For a layout list such as "us,de(nodeadkeys)": the Windows-1252 codes that
// every listed layout puts on exactly the same keys of the main block with
// the same Shift state (no modifier, or Shift alone), so that any of those
// keys types the character under any of the layouts. AltGr levels, dead
// keys, Caps Lock and the keypad count for nothing; control codes are never
// kept. The layouts are those of the evdev rules on a pc105 keyboard.
TypeableCodes typeableCodes(std::string_view layoutList);

} // namespace keswold::keyboard
