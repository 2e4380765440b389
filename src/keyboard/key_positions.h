// SPDX-License-Identifier: GPL-3.0-or-later

// Where a keymap types each character code: which keys of the main block,
// pressed with no modifier or with Shift alone, give it.
#pragma once

#include "keyboard/xkb_library.h"

#include <array>
#include <bitset>
#include <cstddef>

namespace keswold::keyboard {

// The main block, by XKB key name: the typewriter keys and the space bar, the
// keys every PC keyboard has in the same places (LSGT is the extra key left
// of Z on 105-key keyboards).
inline constexpr const char* kMainBlock[] = {
    "TLDE", "AE01", "AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08", "AE09", "AE10",
    "AE11", "AE12", "AD01", "AD02", "AD03", "AD04", "AD05", "AD06", "AD07", "AD08", "AD09",
    "AD10", "AD11", "AD12", "AC01", "AC02", "AC03", "AC04", "AC05", "AC06", "AC07", "AC08",
    "AC09", "AC10", "AC11", "AC12", "BKSL", "AB01", "AB02", "AB03", "AB04", "AB05", "AB06",
    "AB07", "AB08", "AB09", "AB10", "AB11", "LSGT", "SPCE",
};

// One bit a position: bit 2k is key k of kMainBlock alone, bit 2k+1 the same
// key with Shift.
using Positions = std::bitset<2 * std::size(kMainBlock)>;

// For each Windows-1252 code, the positions that type it in the keymap's
// first layout. Control codes and characters Windows-1252 lacks have none;
// so do dead keys, which type no character of their own.
std::array<Positions, 256> positionsOf(const XkbFunctions& xkb, xkb_keymap* keymap);

} // namespace keswold::keyboard
