// SPDX-License-Identifier: GPL-3.0-or-later

// A password policy: what every password of a batch must hold beyond the
// chosen classes (at least so many characters of a class) and the codes it
// may not hold. A plain value, handed to the Generate procedure.
#pragma once

#include "generator/char_classes.h"

#include <array>
#include <cstdint>

namespace keswold {

// The five classes, in the order ClassChoice lists them.
enum class CharClass { Upper, Lower, Numeric, Symbols, Extended };
inline constexpr int kClassCount = 5;

// The ClassChoice flag of each class, in CharClass order.
inline constexpr bool ClassChoice::*kClassFlags[kClassCount] = {
    &ClassChoice::upper, &ClassChoice::lower, &ClassChoice::numeric, &ClassChoice::symbols,
    &ClassChoice::extended};

// Rules on how the characters of a password follow each other and which
// may open or close it. Each is off at 0.
struct ShapeRules {
    // No character more than this many times in a row (1 or more).
    int maxRepeat = 0;
    // No run of this many characters or more whose codes rise or fall by one
    // at each step, as abc or 321 (3 or more).
    int noSequence = 0;
    // The classes the first and the last character come from, a bit for each
    // CharClass (1 << class).
    std::uint8_t firstClasses = 0;
    std::uint8_t lastClasses = 0;

    bool any() const { return maxRepeat > 0 || noSequence > 0 || firstClasses || lastClasses; }
};

struct Policy {
    // Every chosen class appears at least once in every password.
    bool eachClass = false;
    // At least this many characters of each class, indexed by CharClass. A
    // minimum above 0 needs its class as much as a chosen class does.
    std::array<int, kClassCount> minimums{};
    // The codes a password may hold at all. Each restriction (exclusions,
    // look-alikes, what a keyboard types) clears codes here; the classes then
    // hold only what is left.
    AllowedCodes permitted = everyCode();
    // Runs, sequences, the first and the last character.
    ShapeRules shape{};

    // Whether some password must hold a character of some class.
    bool hasRule() const;
    // Whether the policy changes nothing: the batch is then the plain one.
    bool isNone() const;
};

// Clears the characters people mix up when reading or typing a password:
// 0 1 2 5 6 8 B D G I O Q S Z l o ! ' " , . : ; and the 8-bit codes that show
// as a space, a hyphen, an ASCII mark or nothing at all.
void leaveOutLookalikes(AllowedCodes& permitted);

} // namespace keswold
