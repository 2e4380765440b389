// SPDX-License-Identifier: GPL-3.0-or-later

// What the policy options mean for keswold-cli as a whole: the length that
// --bits asks for, and the usage error when the options allow no password.
#pragma once

#include "cli/cli_options.h"
#include "generator/password_space.h"

#include <string>

namespace keswold::cli {

struct ResolvedLength {
    int length = 0;
    std::string error; // one line; empty when the options allow passwords
};

// --length, or the shortest length that reaches --bits; or why there is none.
ResolvedLength resolveLength(const CliOptions& options, const PasswordSpace& space);

// Why a batch of `count` passwords of `length` cannot be drawn under the
// shape rules in a moment (they keep too few of the passwords drawn); empty
// when it can.
std::string shapeDrawFault(const CliOptions& options, const PasswordSpace& space, int count,
                           int length);

} // namespace keswold::cli
