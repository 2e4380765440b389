// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli: batches of passwords from the command line, made by the same
// Generate procedure as the window.
#include "cli/run_cli.h"
#include "process/startup.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (const std::string problem = keswold::prepareProcess(); !problem.empty()) {
        std::fprintf(stderr, "keswold-cli: %s\n", problem.c_str());
        return 1;
    }
    return keswold::cli::runCli(argc - 1, argv + 1);
}
