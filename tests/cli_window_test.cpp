// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli -o --eol crlf beside the window's Save: for the same seed and
// options the two files are the same byte for byte. Built only with the window.
#include "export/password_file.h"
#include "seeded_batches.h"

#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace keswold;
using namespace keswold::testing;
namespace fs = std::filesystem;

TEST(CliBesideWindow, SeededFileIsTheWindowsSavedFileByteForByte) {
    char name[] = "/tmp/keswold-cli-window.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name;
    struct Remove {
        std::string dir;
        ~Remove() { fs::remove_all(dir); }
    } remove{dir};

    for (const SeededBatch& c : seededBatches()) {
        const auto passwords = coreBatch(c.options);
        ASSERT_FALSE(passwords.empty());
        ASSERT_TRUE(SaveListToFile(QString::fromStdString(dir + "/window.txt"), passwords).saved);

        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--eol", "crlf", "-o", dir + "/cli.txt"});
        const ProgramRun saved = runProgram(KESWOLD_CLI, args);
        EXPECT_EQ(saved.status, 0) << saved.err;
        EXPECT_TRUE(readWholeFile(dir + "/cli.txt") == readWholeFile(dir + "/window.txt"))
            << c.args[1];
    }
}
