// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli as the tests start it: the program the test target names in
// KESWOLD_CLI (and, from files.h, the lines of what it printed).
#pragma once

#include "support/child_process.h"
#include "support/files.h"

#include <string>
#include <vector>

namespace keswold::testing {

inline ProgramRun runCli(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0,
                         const char* stdoutPath = nullptr) {
    return runProgram(KESWOLD_CLI, args, fileSizeLimit, stdoutPath);
}

} // namespace keswold::testing
