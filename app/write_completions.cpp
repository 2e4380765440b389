// SPDX-License-Identifier: GPL-3.0-or-later

// Writes keswold-cli's completions for bash, zsh and fish into a folder, at
// build time: keswold-cli, _keswold-cli and keswold-cli.fish.
#include "cli/completion_scripts.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: write-completions FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"keswold-cli", keswold::cli::bashCompletion()},
        {"_keswold-cli", keswold::cli::zshCompletion()},
        {"keswold-cli.fish", keswold::cli::fishCompletion()},
    };
    for (const auto& file : files) {
        const std::string path = folder + "/" + file.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!(out << file.text) || !out.flush()) {
            std::fprintf(stderr, "write-completions: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
