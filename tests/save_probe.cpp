// SPDX-License-Identifier: GPL-3.0-or-later

// Saves a list of long passwords several times into a folder, as the window's
// Save does, for a test that watches the folder from another process.
//
//   save_probe FOLDER SAVES LINES
// Writes FOLDER/list-1.csv ... list-SAVES.csv; exits 0 when all were saved.
#include "export/password_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER SAVES LINES\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int saves = std::atoi(argv[2]);
    const std::vector<std::string> passwords(static_cast<std::size_t>(std::atoi(argv[3])),
                                             std::string(99, 'p'));
    for (int i = 1; i <= saves; ++i) {
        const QString path = QString("%1/list-%2.csv").arg(folder).arg(i);
        const keswold::SaveResult result = keswold::SaveListToFile(path, passwords);
        if (!result.saved) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(result.reason));
            return 1;
        }
    }
    return 0;
}
