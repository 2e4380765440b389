// SPDX-License-Identifier: GPL-3.0-or-later

// The names --typeable takes, for the shells' completions to offer: asked of
// keswold-cli at completion time, so they are the system's own.
#pragma once

namespace keswold::cli {

// Not in --help: the completions call keswold-cli with this option alone.
inline constexpr const char* kListLayoutsOption = "--list-typeable-layouts";

// Prints every keyboard layout and variant --typeable takes, one a line,
// sorted; the exit status (file error when the layouts cannot be read).
int printLayoutNames();

} // namespace keswold::cli
