// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli from its command line to its output and exit status.
#pragma once

namespace keswold::cli {

// Runs keswold-cli with the arguments after the program's name and returns
// the exit status. Errors are told on standard error in one line; on any
// error nothing is written to standard output or to the output file.
int runCli(int argc, const char* const* argv);

} // namespace keswold::cli
