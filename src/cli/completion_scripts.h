// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli's completions for bash, zsh and fish, written from its table of
// options: every option, the words a Choice takes, file names where a file is
// wanted.
#pragma once

#include <string>

namespace keswold::cli {

// For bash-completion's completions folder, as the file `keswold-cli`.
std::string bashCompletion();
// For zsh's function path, as the file `_keswold-cli`.
std::string zshCompletion();
// For fish's vendor_completions.d, as the file `keswold-cli.fish`.
std::string fishCompletion();

} // namespace keswold::cli
