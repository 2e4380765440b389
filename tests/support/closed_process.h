// SPDX-License-Identifier: GPL-3.0-or-later

// A program started as an ordinary user, looked at from outside while it
// runs: its /proc entries given to root, and no core file allowed.
#pragma once

#include "child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace keswold::testing {

// The owner of /proc/PID/status and the core size limit in /proc/PID/limits.
struct SeenFromOutside {
    uid_t owner = 0;
    std::string coreLimit;
};

inline SeenFromOutside lookAt(pid_t pid) {
    SeenFromOutside seen;
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat info {};
    seen.owner = stat((proc + "/status").c_str(), &info) == 0 ? info.st_uid : uid_t(-1);
    std::ifstream limits(proc + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max core file size", 0) == 0) {
            std::istringstream words(line.substr(18));
            std::string soft, hard;
            words >> soft >> hard;
            seen.coreLimit = soft + " " + hard;
        }
    }
    return seen;
}

// Starts `argv` as an ordinary user and checks, while it runs, that the
// kernel has given its /proc entries to root (it is not dumpable, so that
// user cannot read them) and that it may leave no core file.
inline void expectClosedToItsOwnUser(std::vector<const char*> argv) {
    // The build may sit where an ordinary user cannot reach it (under /root,
    // say), so that user runs a copy from a folder open to all.
    char folder[] = "/tmp/keswold-run-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string copy =
        std::string(folder) + "/" + std::filesystem::path(argv[0]).filename().string();
    std::error_code error;
    std::filesystem::copy_file(argv[0], copy, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_EQ(chmod(folder, 0755), 0);
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    argv[0] = copy.c_str();
    struct RemoveCopy {
        std::string folder;
        ~RemoveCopy() { std::filesystem::remove_all(folder); }
    } removeCopy{folder};

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // Made before the child gives up root, who may read what it cannot.
    std::vector<std::string> line = launchLine(argv[0]);
    line.insert(line.end(), argv.begin() + 1, argv.end());
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        const bool ordinary = beUnprivileged() && geteuid() != 0;
        if (write(ready[1], ordinary ? "+" : "-", 1) != 1 || !ordinary)
            _exit(1);
        close(ready[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> args;
        for (std::string& arg : line)
            args.push_back(arg.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(ready[1]);
    char answer = '-';
    const bool ordinary = read(ready[0], &answer, 1) == 1 && answer == '+';
    close(ready[0]);
    if (!ordinary) {
        waitpid(pid, nullptr, 0);
        GTEST_SKIP() << "cannot run the program as an ordinary user here";
    }

    // Waits for the program to have got that far; it does so first thing.
    SeenFromOutside seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline && waitpid(pid, &status, WNOHANG) == 0) {
        seen = lookAt(pid);
        if (seen.owner == 0 && seen.coreLimit == "0 0")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool running = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(running) << argv[0] << " ended with status " << status;
    EXPECT_EQ(seen.owner, 0u) << "/proc/PID/status of " << argv[0]
                              << " belongs to the program's own user";
    EXPECT_EQ(seen.coreLimit, "0 0") << argv[0];
}

} // namespace keswold::testing
