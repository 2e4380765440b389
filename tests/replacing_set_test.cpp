// SPDX-License-Identifier: GPL-3.0-or-later

// Several files replaced together: every one or none, also when the last
// step fails after the first file is in place, and when a signal comes.
#include "files/remove_on_interrupt.h"
#include "files/replacing_set.h"

#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <fcntl.h>

using namespace keswold;
using namespace keswold::testing;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool writeAll(ReplacingSet& set, const std::vector<std::string>& contents) {
    for (const std::size_t i : set.writingOrder())
        if (!set.file(i).write(contents[i].data(), contents[i].size()))
            return false;
    return true;
}

} // namespace

TEST(ReplacingSet, AllAreReplacedTogetherAndNewFilesAreMade) {
    ScratchFolder folder("keswold-set");
    const std::string a = folder.path() / "a";
    const std::string b = folder.path() / "b";
    ASSERT_TRUE(writeWholeFile(a, "old a"));
    ReplacingSet set;
    set.add(a);
    set.add(b); // new
    ASSERT_TRUE(set.open()) << set.error();
    ASSERT_TRUE(writeAll(set, {"new a", "new b"}));
    ASSERT_TRUE(set.commit()) << set.error();
    EXPECT_EQ(readWholeFile(a), "new a");
    EXPECT_EQ(readWholeFile(b), "new b");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"a", "b"}));
}

// SIGTERM while the set is written ends the program at once, and leaves every
// old file and nothing of the new ones; in a child, as the signal ends it.
TEST(ReplacingSet, ASignalMeanwhileKeepsTheOldFilesThenActs) {
    ScratchFolder folder("keswold-set");
    const std::string a = folder.path() / "a";
    const std::string b = folder.path() / "b";
    ASSERT_TRUE(writeWholeFile(a, "old a"));
    ASSERT_TRUE(writeWholeFile(b, "old b"));
    const pid_t child = fork();
    if (child == 0) {
        ReplacingSet set;
        set.add(a);
        set.add(b);
        if (!set.open() || !writeAll(set, {"new a", "new b"}))
            _exit(2);
        raise(SIGTERM);
        _exit(set.commit() ? 3 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(readWholeFile(a), "old a");
    EXPECT_EQ(readWholeFile(b), "old b");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"a", "b"}));
}

// Where the files being written need names (NFS), a signal that ends the
// program removes every one of them, and only those still armed.
TEST(RemoveOnInterrupt, EveryArmedFileGoesWithTheSignal) {
    ScratchFolder folder("keswold-set");
    for (const char* name : {"a", "b", "c", "kept"})
        ASSERT_TRUE(writeWholeFile(folder.path() / name, "part"));
    const pid_t child = fork();
    if (child == 0) {
        const int dir = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
        for (const char* name : {"a", "b", "c", "kept"})
            if (!armRemoveOnInterrupt(dir, name))
                _exit(2);
        disarmRemoveOnInterrupt(dir, "kept");
        raise(SIGTERM);
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"kept"});
}

TEST(ReplacingSet, WhatCannotBeTakenBackIsWrittenLast) {
    ScratchFolder folder("keswold-set");
    ReplacingSet set;
    set.add("/dev/null");
    set.add(folder.path() / "a");
    set.add(folder.path() / "b");
    ASSERT_TRUE(set.open()) << set.error();
    EXPECT_EQ(set.writingOrder(), (std::vector<std::size_t>{1, 2, 0}));
}
