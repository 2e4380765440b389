// SPDX-License-Identifier: GPL-3.0-or-later

// The warning keswold-cli gives when --typeable, --exclude or --no-lookalikes
// leave a password far weaker than the chosen classes and length would be.
#pragma once

#include "cli/cli_options.h"
#include "generator/password_space.h"

#include <string>

namespace keswold::cli {

// Passwords under this many bits are worth a warning when a filter made them so.
inline constexpr double kWeakBits = 40;

// One line (without "warning: ") naming the options that cut the passwords
// under kWeakBits and the figure left; empty when there is nothing to say:
// the passwords reach kWeakBits, the length and classes alone fall short of
// it (the user's own choice), or --bits chose the length.
std::string weakFilterWarning(const CliOptions& options, const PasswordSpace& space, int length);

} // namespace keswold::cli
