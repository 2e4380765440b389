// SPDX-License-Identifier: GPL-3.0-or-later

// The shape rules of a password (runs, sequences, the first and the last
// character): whether a password holds them, and exactly how many passwords
// hold them together with the classes and their minimums.
#pragma once

#include "generator/char_classes.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace keswold {

// The shape rules with the first and last classes turned into the codes the
// other options leave.
struct ShapeCheck {
    int maxRepeat = 0;  // 0: runs of any length
    int noSequence = 0; // 0: sequences of any length
    AllowedCodes first{};
    AllowedCodes last{};

    bool holds(std::string_view password) const;

    // A password read one character at a time, for giving it up at the first
    // that breaks a rule.
    struct Walk {
        int placed = 0;    // characters so far
        int run = 1;       // of the last character
        int rise = 1;      // characters in the sequence the last one ends
        int direction = 0; // its step: 1, -1, or 0 for none
        unsigned char before = 0;

        // Whether `code` may come next (the last when `isLast`); it is taken
        // when it may.
        bool step(const ShapeCheck& rules, unsigned char code, bool isLast);
    };
};

// One group of codes and the fewest characters a password holds of it.
struct ShapeGroup {
    std::span<const unsigned char> codes; // ascending
    int minimum = 0;
};

// The most work countShaped() takes on: tallies of the minimums times codes
// times states of a code times lengths, at some 15 ns each, so about a
// second. Runs and sequences limited to 30 over every class with each class
// (batch_bench's Shape/WorstCount) come just under it.
inline constexpr double kShapeCountWork = 6e7;

// counts[n], n = 0 to `longest`: the passwords of n characters over the
// groups that hold every minimum and `check`. Nullopt when the count would
// take more than kShapeCountWork.
//
// The count walks an automaton over the characters: its state is the last
// character, how long its run is or how long the sequence it ends rises or
// falls, and how many characters of each group with a minimum have been seen
// (up to the minimum). Every figure is a sum of products of whole numbers,
// made with additions of figures that are never negative, in long double
// (64 significant bits): each rounding is below 2^-64 of the sum, and fewer
// than 2^40 of them reach a figure, so its relative error stays below 2^-24
// and its log2 (the entropy) within 10^-7 bit. No figure passes 255^99
// (about 2^792), well inside the range.
std::optional<std::vector<long double>> countShaped(std::span<const ShapeGroup> groups,
                                                    const ShapeCheck& check, int longest);

} // namespace keswold
