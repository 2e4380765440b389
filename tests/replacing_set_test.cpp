// SPDX-License-Identifier: GPL-3.0-or-later

// Several files replaced together: every one or none, also when the last
// step fails after the first file is in place, and when a signal comes.
#include "files/replacing_set.h"

#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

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

// The second file cannot take its place once the first has taken its own:
// the first is put back, whether it replaced a file or made a new one.
TEST(ReplacingSet, AFailureAfterTheFirstIsInPlacePutsItBack) {
    for (const bool firstExisted : {true, false}) {
        SCOPED_TRACE(firstExisted ? "the first replaced a file" : "the first was new");
        ScratchFolder one("keswold-set");
        ScratchFolder two("keswold-set");
        const std::string a = one.path() / "a";
        const std::string b = two.path() / "b";
        if (firstExisted) {
            ASSERT_TRUE(writeWholeFile(a, "old a"));
        }
        ASSERT_TRUE(writeWholeFile(b, "old b"));
        ReplacingSet set;
        set.add(a);
        set.add(b);
        ASSERT_TRUE(set.open()) << set.error();
        ASSERT_TRUE(writeAll(set, {"new a", "new b"}));
        ASSERT_TRUE(set.stage()) << set.error();
        // The second's staged file goes from under it.
        for (const std::string& name : namesIn(two.path()))
            if (name != "b")
                fs::remove(two.path() / name);
        EXPECT_FALSE(set.commit());
        EXPECT_TRUE(set.error().starts_with(b + ": ")) << set.error();
        EXPECT_EQ(readWholeFile(b), "old b");
        if (firstExisted) {
            EXPECT_EQ(readWholeFile(a), "old a");
            EXPECT_EQ(namesIn(one.path()), std::vector<std::string>{"a"});
        } else {
            EXPECT_EQ(namesIn(one.path()), std::vector<std::string>{});
        }
    }
}

// SIGTERM while the set is written waits, keeps every old file and then ends
// the program; in a child, as the signal ends it.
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
        raise(SIGTERM); // held until the set is done
        _exit(set.commit() ? 3 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(readWholeFile(a), "old a");
    EXPECT_EQ(readWholeFile(b), "old b");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"a", "b"}));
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
