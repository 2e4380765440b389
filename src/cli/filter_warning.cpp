// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/filter_warning.h"

#include <cstdio>
#include <vector>

namespace keswold::cli {

std::string weakFilterWarning(const CliOptions& options, const PasswordSpace& space, int length) {
    // No warning when --bits chose the length, when no option left a code out, or when the
    // filtered passwords already reach kWeakBits.
    if (options.bits || options.leftOut.empty() || space.bits(length) >= kWeakBits)
        return {};
    Policy unfiltered = options.policy;
    // The same classes and minimums with every code permitted: the passwords as they would be
    // without the filters.
    unfiltered.permitted = everyCode();
    const PasswordSpace whole(options.classes, options.useAll, unfiltered, length);
    // If even that space breaks the policy or stays under kWeakBits, the weakness is not the
    // filters' doing.
    if (whole.fault(length) != PolicyFault::None || whole.bits(length) < kWeakBits)
        return {};

    // The options that took away a code the classes would have given.
    std::vector<std::string> cutBy;
    for (const CliOptions::LeftOut& left : options.leftOut) {
        bool cut = false;
        // An option is named only if it cleared a code that the unfiltered classes allow.
        for (std::size_t code = 0; code < left.codes.size(); ++code)
            cut |= left.codes[code] && whole.allowed()[code];
        if (cut)
            cutBy.push_back(left.option);
    }
    std::string names;
    // The joins give "a", "a and b", or "a, b and c".
    for (std::size_t i = 0; i < cutBy.size(); ++i)
        names.append(i == 0 ? "" : i + 1 == cutBy.size() ? " and " : ", ").append(cutBy[i]);

    char figures[160];
    std::snprintf(figures, sizeof figures,
                  " %s %d codes: %.1f bits in each password of %d characters, under %.0f", //
                  cutBy.size() == 1 ? "leaves" : "leave", space.allowedCount(), space.bits(length),
                  length, kWeakBits);
    return names + figures;
}

} // namespace keswold::cli
