// SPDX-License-Identifier: GPL-3.0-or-later

// The five character classes a password may draw from, and the test that
// says whether one character code may go into a password.
#pragma once

#include <array>
#include <cstdint>

namespace keswold {

// Which class boxes are ticked.
struct ClassChoice {
    bool upper = false;    // A-Z, codes 65-90
    bool lower = false;    // a-z, codes 97-122
    bool numeric = false;  // 0-9, codes 48-57
    bool symbols = false;  // codes 33-47 and 58-64
    bool extended = false; // codes 128-255
};

// True when `code` belongs to a class and that class is chosen. Codes outside
// every class (controls, the space, [\]^_` {|}~ and DEL) and codes outside
// 0-255 are always refused.
bool CharAllowed(int code, const ClassChoice& choice);

// The set of codes a batch may use, one flag per byte value.
using AllowedCodes = std::array<bool, 256>;

// The codes that CharAllowed accepts for this choice.
AllowedCodes allowedCodes(const ClassChoice& choice);

// Every code a draw can give, used when all characters are allowed.
AllowedCodes everyCode();

} // namespace keswold
