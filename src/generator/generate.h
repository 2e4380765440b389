// SPDX-License-Identifier: GPL-3.0-or-later

// The Generate procedure: from the option values as the window holds them
// (field texts, class choices, seeding mode) to a new batch. The window and
// keswold-cli both run it, so a seed gives the same batch in both.
#pragma once

#include "generator/char_classes.h"
#include "generator/policy.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keswold {

enum class Seeding {
    Timer, // a fresh key from the system's secure source for every batch
    Seed,  // the key comes from the seed text, so the batch repeats
};

struct GenerateOptions {
    std::string lengthText = "10";
    std::string countText = "10";
    std::string seedText;
    ClassChoice classes{.upper = true, .lower = true};
    bool useAll = false;
    Seeding seeding = Seeding::Timer;
    // None by default, which gives the plain batch, byte for byte.
    Policy policy;
};

struct GeneratedBatch {
    // The seed text rewritten to the text form of its number ("007" gives "7").
    std::string seedText;
    std::vector<std::string> passwords;
};

// The codes a batch may draw: every code under "Use All", else the codes of
// the chosen classes.
AllowedCodes codesToDraw(const ClassChoice& classes, bool useAll);

// Whether Generate has anything to draw from: the rule that enables the
// window's Generate button.
bool canGenerate(const ClassChoice& classes, bool useAll);

// Runs Generate. Refused (nullopt) when there is nothing to draw from, when
// the policy allows no password of the length (PasswordSpace::fault), or when
// the length or the count reads as zero; the length is tested first. Otherwise
// the seed text is rewritten, `beforeBatch` is told the rewritten text, and the
// batch is made: count and length rounded to 16 bits, half to even, a count of
// 0 or less giving no passwords and a length of 0 or less empty ones.
// `beforeBatch` runs before any key is made, so a caller can drop its old
// batch there and never hold two at once.
std::optional<GeneratedBatch>
generatePasswords(const GenerateOptions& options,
                  const std::function<void(const std::string& seedText)>& beforeBatch = {});

} // namespace keswold
