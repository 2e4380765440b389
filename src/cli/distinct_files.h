// SPDX-License-Identifier: GPL-3.0-or-later

// The files a run of keswold-cli writes (the output, --people, --slips) and
// reads (--names, the word list) are told apart by where their paths lead,
// whatever the names, so that no file is written over by another of the run
// and no file read is replaced.
#pragma once

#include "cli/cli_options.h"

#include <string>

namespace keswold::cli {

// Why two of the files are one, or empty. `wordList` is the word list read
// ("-": standard input), empty when none is. Devices written in place (a
// terminal, /dev/null) may stand for more than one output, and a file read
// counts only when it is a regular file or missing.
std::string oneFileTwice(const CliOptions& options, const std::string& wordList);

} // namespace keswold::cli
