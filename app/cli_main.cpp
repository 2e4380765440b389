// keswold-cli: batches of passwords from the command line, made by the same
// Generate procedure as the window.
#include "cli/run_cli.h"

#include <sodium.h>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (sodium_init() < 0) {
        std::fputs("keswold-cli: libsodium could not be initialised\n", stderr);
        return 1;
    }
    return keswold::cli::runCli(argc - 1, argv + 1);
}
