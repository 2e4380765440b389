// SPDX-License-Identifier: GPL-3.0-or-later

// Seeded batches of keswold-cli beside the core's Generate with the same
// options, shared by the command-line tests and the window parity test.
#pragma once

#include "generator/generate.h"

#include <string>
#include <vector>

namespace keswold::testing {

inline GenerateOptions seeded(const char* seed, int count, int length, ClassChoice classes,
                              bool useAll = false) {
    return {
        std::to_string(length), std::to_string(count), seed, classes, useAll, Seeding::Seed, {}};
}

inline std::vector<std::string> coreBatch(const GenerateOptions& options) {
    const auto batch = generatePasswords(options);
    return batch ? batch->passwords : std::vector<std::string>{};
}

struct SeededBatch {
    std::vector<std::string> args;
    GenerateOptions options;
};

// The shortest and the largest batch, every character, and the classes above
// the 7-bit range, with the options written in several of their forms.
inline std::vector<SeededBatch> seededBatches() {
    return {
        {{"--seed", "007"}, seeded("007", 10, 10, {.upper = true, .lower = true})},
        // The window reads "12abc" as 12, and keswold-cli takes only the number.
        {{"--seed", "12", "-n", "32000", "-l", "99", "--upper", "--lower", "--digits"},
         seeded("12abc", 32000, 99, {.upper = true, .lower = true, .numeric = true})},
        {{"--seed=-0.50", "--count=50", "--length=20", "--all"}, seeded("-0.50", 50, 20, {}, true)},
        {{"--seed", "1.7976931348623157e+308", "-n7", "-l99", "--symbols", "--extended"},
         seeded("1e400", 7, 99, {.symbols = true, .extended = true})},
    };
}

} // namespace keswold::testing
