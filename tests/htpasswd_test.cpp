// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli --format htpasswd checked by Apache's own htpasswd -v: every
// line takes its person's password and refuses another, whatever the method
// and however odd the name; names a line cannot carry are refused with their
// line, and nothing is written.
#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace keswold::testing;

namespace {

// Names that are syntax somewhere (quotes, SQL, DNs, a shell), blanks inside
// and at the end, and UTF-8.
const std::vector<std::string> kNames = {
    "alice",      "x\"; DROP ROLE admin; --",
    "o'brien",    "back\\slash",
    "semi;colon", "-- dash",
    "a,b",        "+plus",
    "=equals",    "trailing ",
    "in side",    "\xC3\xA9t\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC",
    "a#hash",
};

class Htpasswd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (runProgram("/bin/sh", {"-c", "command -v htpasswd"}).status != 0)
            GTEST_SKIP() << "htpasswd is missing (install apache2-utils)";
    }
    std::string path(const std::string& name) const { return (folder_.path() / name).string(); }
    // htpasswd -vb's verdict on `name` and `password`: whether it accepts them.
    bool accepts(const std::string& name, const std::string& password) const {
        return runProgram("/usr/bin/htpasswd", {"-vb", path("htpasswd"), name, password}).status ==
               0;
    }

    ScratchFolder folder_{"keswold-htpasswd"};
};

} // namespace

TEST_F(Htpasswd, EveryLineTakesItsPasswordUnderEachMethod) {
    std::string names;
    for (const std::string& name : kNames)
        names += name + "\n";
    ASSERT_TRUE(writeWholeFile(path("names"), names));
    struct Case {
        std::vector<std::string> hash; // the options that choose it
        const char* prefix;
    };
    const Case cases[] = {
        {.hash = {"--hash-cost", "4"}, .prefix = "$2y$04$"}, // bcrypt, unless --hash says
        {.hash = {"--hash", "bcrypt", "--hash-cost", "4"}, .prefix = "$2y$04$"},
        {.hash = {"--hash", "sha256crypt", "--hash-cost", "1000"}, .prefix = "$5$rounds=1000$"},
        {.hash = {"--hash", "sha512crypt", "--hash-cost", "1000"}, .prefix = "$6$rounds=1000$"},
        {.hash = {"--hash", "yescrypt", "--hash-cost", "1"}, .prefix = "$y$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::vector<std::string> args = {
            "--format",       "htpasswd", "--names",           path("names"),  "-o",
            path("htpasswd"), "--people", path("people.json"), "--people-json"};
        args.insert(args.end(), c.hash.begin(), c.hash.end());
        const ProgramRun run = runProgram(KESWOLD_CLI, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = linesOf(readWholeFile(path("htpasswd")));
        // json: a name that a spreadsheet would take for a formula stays out of csv.
        const std::vector<std::string> people = linesOf(readWholeFile(path("people.json")));
        ASSERT_EQ(lines.size(), kNames.size());
        ASSERT_EQ(people.size(), kNames.size() + 2); // [ and ]
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            SCOPED_TRACE(kNames[i]);
            EXPECT_EQ(lines[i].substr(0, kNames[i].size() + 1), kNames[i] + ":");
            EXPECT_TRUE(lines[i].substr(kNames[i].size() + 1).starts_with(c.prefix)) << lines[i];
            // Letters only: the password is the last string of its object.
            const std::string& object = people[i + 1];
            const std::size_t at = object.rfind("\"password\": \"") + 13;
            const std::string password = object.substr(at, object.find('"', at) - at);
            EXPECT_TRUE(accepts(kNames[i], password));
            EXPECT_FALSE(accepts(kNames[i], password + "x"));
        }
    }
}

TEST_F(Htpasswd, NamesALineCannotCarryAreRefusedWithTheirLine) {
    const std::string longest(194, 'a'); // with a bcrypt hash, 255 bytes: htpasswd's most
    const struct {
        std::string name;
        const char* message;
    } cases[] = {
        {.name = "a:b", .message = "line 2: a ':' in the name"},
        {.name = "#root",
         .message = "line 2: a '#' first, which makes the htpasswd line a comment"},
        {.name = " lead", .message = "line 2: a blank first, which Apache drops"},
        {.name = "tab\there", .message = "line 2: a control code (0x09)"},
        {.name = "esc\x1b[0m", .message = "line 2: a control code (0x1B)"},
        {.name = "alice", .message = "line 2: the name is on line 1 too"},
        {.name = longest + "a",
         .message = "line 2: the name's htpasswd line would take 256 bytes, and Apache's "
                    "htpasswd reads at most 255"},
    };
    ASSERT_TRUE(writeWholeFile(path("htpasswd"), "old"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeWholeFile(path("names"), "alice\n" + c.name + "\n"));
        const ProgramRun run = runProgram(
            KESWOLD_CLI, {"--format", "htpasswd", "--names", path("names"), "-o", path("htpasswd"),
                          "--people", path("people.csv"), "--hash-cost", "4"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(readWholeFile(path("htpasswd")), "old");
        EXPECT_FALSE(std::filesystem::exists(path("people.csv")));
    }
    // One byte less is a line htpasswd reads, before a line it must read too.
    ASSERT_TRUE(writeWholeFile(path("names"), longest + "\nalice\n"));
    ASSERT_EQ(runProgram(KESWOLD_CLI,
                         {"--format", "htpasswd", "--names", path("names"), "-o", path("htpasswd"),
                          "--people", path("people.csv"), "--hash-cost", "4"})
                  .status,
              0);
    const std::vector<std::string> people = linesOf(readWholeFile(path("people.csv")));
    ASSERT_EQ(people.size(), 3u);
    EXPECT_TRUE(accepts(longest, people[1].substr(people[1].rfind(',') + 1)));
    EXPECT_TRUE(accepts("alice", people[2].substr(people[2].rfind(',') + 1)));
}
