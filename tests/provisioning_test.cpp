// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli --hash as an administrator runs it: the real program, its hashes
// checked by libxcrypt, read back by real parsers and taken by the system's
// own chpasswd and PAM; the output and the people's file replaced together or
// not at all.
#include "support/child_process.h"
#include "support/cli_run.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <crypt.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <pty.h>
#include <regex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

using namespace keswold::testing;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

bool verifies(const std::string& password, const std::string& hash) {
    crypt_data data{};
    const char* again = crypt_rn(password.c_str(), hash.c_str(), &data, sizeof data);
    return again && hash == again;
}

struct Record {
    std::string name;
    std::string password;
    std::string hash;
};

// The file read back by tests/read_hashes.py; fails the test when the parser
// refuses it.
std::vector<Record> readBack(const std::string& kind, const std::string& file) {
    const ProgramRun run = runProgram(PYTHON_EXECUTABLE, {READ_HASHES_SCRIPT, kind, file});
    EXPECT_EQ(run.status, 0) << kind << ": " << run.err;
    std::vector<Record> records;
    for (const std::string& line : linesOf(run.out)) {
        const std::size_t a = line.find('\t');
        const std::size_t b = line.find('\t', a + 1);
        records.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return records;
}

// Names a YAML or CSV reader could take for something else than text.
constexpr const char* kNames = "alice\nyes\n#root\n- dash\nsay \"hi\"\nnull\nback\\slash\n";

class Provisioning : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (folder_.path() / name).string(); }
    std::string names() const {
        writeWholeFile(path("names.txt"), kNames);
        return path("names.txt");
    }
    // Everything in the folder but the names file.
    std::vector<std::string> leftOver() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            if (entry.path().filename() != "names.txt")
                found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    ScratchFolder folder_{"keswold-hash"};
};

} // namespace

TEST_F(Provisioning, EveryFormatCarriesHashesThatVerifyWithThePeoplesPasswords) {
    struct Case {
        const char* format;
        bool named;
        bool passwordsInside; // csv and json hold both
    };
    const Case cases[] = {
        {.format = "plain", .named = false, .passwordsInside = false},
        {.format = "plain", .named = true, .passwordsInside = false},
        {.format = "chpasswd", .named = true, .passwordsInside = false},
        {.format = "cloud-init", .named = true, .passwordsInside = false},
        {.format = "csv", .named = true, .passwordsInside = true},
        {.format = "csv", .named = false, .passwordsInside = true},
        {.format = "json", .named = true, .passwordsInside = true},
        {.format = "json", .named = false, .passwordsInside = true},
    };
    const std::vector<std::string> expectedNames = linesOf(kNames);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.named ? " with names" : ""));
        Args args{"--hash", "sha256crypt", "--hash-cost", "1000",  "--format",
                  c.format, "-o",          path("out"),   "--eol", "lf"};
        if (c.named)
            args.insert(args.end(), {"--names", names()});
        else
            args.insert(args.end(), {"-n", "4"});
        if (!c.passwordsInside)
            args.insert(args.end(), {"--people", path("people.csv")});
        const ProgramRun run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, ""); // no progress line when standard error is no terminal

        const std::vector<Record> records = readBack(c.format, path("out"));
        const std::vector<Record> people =
            c.passwordsInside ? records : readBack("people", path("people.csv"));
        ASSERT_EQ(records.size(), c.named ? expectedNames.size() : 4u);
        ASSERT_EQ(people.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const bool nameShown = c.named && std::string(c.format) != "plain";
            EXPECT_EQ(records[i].name, nameShown ? expectedNames[i] : "");
            EXPECT_EQ(people[i].name, c.named ? expectedNames[i] : "");
            EXPECT_TRUE(records[i].hash.starts_with("$5$rounds=1000$")) << records[i].hash;
            EXPECT_TRUE(verifies(people[i].password, records[i].hash)) << i;
            EXPECT_FALSE(verifies(people[i].password + "!", records[i].hash)) << i;
        }
        fs::remove(path("people.csv"));
    }
}

TEST_F(Provisioning, SeededRunsRepeatThePasswordsButNeverTheHashes) {
    const ProgramRun plain = runCli({"--seed", "7", "-n", "3"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> hashes;
    for (const char* people : {"a.csv", "b.csv"}) {
        const ProgramRun run = runCli({"--seed", "7", "-n", "3", "--hash", "bcrypt", "--hash-cost",
                                       "4", "--people", path(people), "--eol", "lf"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readWholeFile(path(people)), "password\n" + plain.out);
        hashes.push_back(run.out);
    }
    EXPECT_EQ(plain.out, "xZpkUPWoBM\naHZJHXvZxp\nvHMgusznVb\n");
    EXPECT_NE(hashes[0], hashes[1]);
}

// /dev/null for both is no clash: both are discarded (a dry run of the
// hashing); any other file named twice still is one (see the usage errors).
TEST_F(Provisioning, OutputAndPeopleMayBothBeDevNull) {
    const ProgramRun run = runCli({"-n", "2", "--hash", "sha256crypt", "--hash-cost", "1000", "-o",
                                   "/dev/null", "--people", "/dev/null"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(Provisioning, EachMethodHasItsStatedDefaultCost) {
    struct Case {
        const char* method;
        const char* hash; // the whole hash, its cost spelt out where it shows
    };
    const Case cases[] = {
        {.method = "yescrypt", .hash = R"(\$y\$j9T\$[^$]+\$[^$]+)"},
        // 5000 rounds is the one count sha-crypt leaves out of the hash.
        {.method = "sha512crypt", .hash = R"(\$6\$[^$]+\$[^$]+)"},
        {.method = "sha256crypt", .hash = R"(\$5\$[^$]+\$[^$]+)"},
        {.method = "bcrypt", .hash = R"(\$2b\$12\$[^$]+)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const ProgramRun run = runCli({"-n", "1", "--hash", c.method, "--people", "/dev/null"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(std::regex_match(run.out, std::regex(std::string(c.hash) + "\n"))) << run.out;
    }
}

TEST_F(Provisioning, UsageErrorsSayWhatToDoAndWriteNothing) {
    struct Case {
        Args args;
        const char* message;
    };
    const Case cases[] = {
        {.args = {"--hash", "yescrypt"}, .message = "--people FILE (--people /dev/null"},
        {.args = {"--hash", "yescrypt", "--format", "chpasswd", "--names", "N"},
         .message = "the passwords would be lost"},
        {.args = {"--hash-cost", "5"}, .message = "--hash-cost needs --hash"},
        {.args = {"--format", "cloud-init", "--hash", "yescrypt", "--people", "/dev/null"},
         .message = "--format cloud-init needs --names"},
        {.args = {"--format", "cloud-init", "--names", "N"},
         .message = "--format cloud-init needs --hash"},
        {.args = {"--hash", "yescrypt", "--all", "--format", "csv"},
         .message = "--hash cannot go with --all"},
        {.args = {"--hash", "md5", "--format", "csv"}, .message = "--hash wants default, yescrypt"},
        {.args = {"--hash", "yescrypt", "--hash-cost", "12", "--format", "csv"},
         .message = "--hash-cost for yescrypt wants a whole number from 1 to 11, not 12"},
        {.args = {"--hash", "sha512crypt", "--hash-cost", "999", "--format", "csv"},
         .message = "from 1000 to 999999999"},
        {.args = {"--hash", "bcrypt", "-l", "73", "--format", "csv"},
         .message = "bcrypt reads only the first 72 bytes"},
        {.args = {"--people", "P", "--format", "csv"}, .message = "--people goes with --hash"},
        {.args = {"--hash", "bcrypt", "--people", "same", "-o", "same"},
         .message = "--people names the output file"},
        {.args = {"--hash", "bcrypt", "--format", "csv", "-j", "0"},
         .message = "-j wants a whole number from 1 to 1024, not '0'"},
        {.args = {"--hash", "bcrypt", "--people", "-"}, .message = "--people names the output"},
        {.args = {"--hash", "bcrypt", "-o", "OUT", "--people", "LINK"},
         .message = "the two would overwrite each other"},
    };
    // The same file under two names: the link is no help.
    ASSERT_TRUE(writeWholeFile(path("out"), "old"));
    fs::create_symlink(path("out"), path("link"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Args args = c.args;
        for (std::string& arg : args)
            arg = arg == "N"      ? names()
                  : arg == "OUT"  ? path("out")
                  : arg == "LINK" ? path("link")
                                  : arg;
        const ProgramRun run = runCli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(leftOver(), (std::vector<std::string>{"link", "out"}));
    EXPECT_EQ(readWholeFile(path("out")), "old");
}

TEST_F(Provisioning, TheHashesThePeopleAndTheSlipsAreReplacedTogether) {
    // Slips keep the passwords as well as a people's file does.
    const Args slipsOnly{"--names",     "N",    "--format", "chpasswd", "--hash",  "sha256crypt",
                         "--hash-cost", "1000", "-o",       "OUT",      "--slips", "SLIPS"};
    const Args all = [&] {
        Args args = slipsOnly;
        args.insert(args.end(), {"--people", "PEOPLE"});
        return args;
    }();
    const auto run = [&](Args args, const std::string& slips) {
        for (std::string& arg : args)
            arg = arg == "N"        ? names()
                  : arg == "OUT"    ? path("out")
                  : arg == "PEOPLE" ? path("people")
                  : arg == "SLIPS"  ? slips
                                    : arg;
        return runCli(args);
    };
    for (const char* name : {"out", "people", "slips.pdf"})
        ASSERT_TRUE(writeWholeFile(path(name), "old"));

    // A slips file that cannot be made: no file of the run is replaced.
    const ProgramRun refused = run(all, path("missing/slips.pdf"));
    EXPECT_EQ(refused.status, 1) << refused.err;
    for (const char* name : {"out", "people", "slips.pdf"})
        EXPECT_EQ(readWholeFile(path(name)), "old") << name;

    const ProgramRun written = run(slipsOnly, path("slips.pdf"));
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(readWholeFile(path("out")).rfind("alice:$5$", 0), 0u);
    EXPECT_EQ(readWholeFile(path("slips.pdf")).rfind("%PDF", 0), 0u);
    EXPECT_EQ(readWholeFile(path("people")), "old");
    EXPECT_EQ(leftOver(), (std::vector<std::string>{"out", "people", "slips.pdf"}));
}

TEST_F(Provisioning, TheHashLibraryIsLoadedOnlyForHash) {
#ifdef KESWOLD_TEST_EMULATED
    GTEST_SKIP() << "what the system's own loader does: not under an emulator";
#endif
    for (const bool hashing : {false, true}) {
        Args args{"LD_DEBUG=files", KESWOLD_CLI, "-n", "1"};
        if (hashing)
            args.insert(args.end(), {"--hash", "sha256crypt", "--format", "csv"});
        const ProgramRun run = runProgram("/usr/bin/env", args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("libcrypt.so.1") != std::string::npos, hashing);
    }
}

namespace {

// Runs keswold-cli and stops it with SIGTERM after `delay`, while it hashes;
// whether the signal ended it.
bool stoppedBySignal(const Args& args, std::chrono::milliseconds delay) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execProgram(KESWOLD_CLI, args);
    }
    std::this_thread::sleep_for(delay);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

// A small tmpfs of its own, unmounted at the end; not mounted unless root.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& where) : where_(where) {
        fs::create_directory(where_);
        mounted_ = geteuid() == 0 &&
                   mount("keswold-test", where_.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    std::string where_;
    bool mounted_ = false;
};

} // namespace

TEST_F(Provisioning, AFailureAnywhereLeavesBothOldFilesAsTheyWere) {
    struct Fault {
        const char* what;
        std::string output;
        std::string people;
        bool full = false;   // the people's file on a small tmpfs that the batch fills
        bool signal = false; // SIGTERM while hashing
        int status = 1;      // when no signal stops it
    };
    SmallDisk small(path("small"));
    const std::string smallPeople = path("small") + "/people.csv";
    const Fault faults[] = {
        {.what = "the people's folder is missing",
         .output = path("out"),
         .people = path("gone/people.csv")},
        {.what = "the people's file is a folder",
         .output = path("out"),
         .people = path("small") + "/"},
        {.what = "the output's folder is missing",
         .output = path("gone/out"),
         .people = path("people.csv")},
        {.what = "the people's disk is full",
         .output = path("out"),
         .people = smallPeople,
         .full = true},
        {.what = "SIGTERM while hashing",
         .output = path("out"),
         .people = path("people.csv"),
         .signal = true},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        if (f.full && !small.mounted()) {
            std::fprintf(stderr, "skipped '%s': mounting a tmpfs needs root\n", f.what);
            continue;
        }
        const std::map<std::string, std::string> old = {{path("out"), "old hashes\n"},
                                                        {path("people.csv"), "old people\n"},
                                                        {smallPeople, "old people, small\n"}};
        // The files on the small disk only where it is mounted.
        const auto here = [&](const std::string& file) {
            return !file.starts_with(path("small")) || small.mounted();
        };
        for (const auto& [file, content] : old)
            ASSERT_TRUE(!here(file) || writeWholeFile(file, content)) << file;
        // Enough passwords of 99 characters to fill the small disk, or to
        // keep yescrypt busy far longer than the signal waits.
        Args args{"--hash",   f.signal ? "yescrypt" : "sha256crypt",
                  "-n",       f.full ? "1000" : f.signal ? "2000" : "3",
                  "-l",       "99",
                  "-o",       f.output,
                  "--people", f.people};
        if (f.signal) {
            EXPECT_TRUE(stoppedBySignal(args, std::chrono::milliseconds(500)));
        } else {
            args.insert(args.end(), {"--hash-cost", "1000"});
            const ProgramRun run = runCli(args);
            EXPECT_EQ(run.status, f.status) << run.err;
            EXPECT_EQ(run.out, "");
        }
        for (const auto& [file, content] : old)
            EXPECT_EQ(here(file) ? readWholeFile(file) : content, content) << file;
        EXPECT_EQ(leftOver(), (std::vector<std::string>{"out", "people.csv", "small"}));
        if (small.mounted()) {
            std::vector<std::string> onSmall;
            for (const auto& entry : fs::directory_iterator(path("small")))
                onSmall.push_back(entry.path().filename().string());
            EXPECT_EQ(onSmall, std::vector<std::string>{"people.csv"});
        }
    }
}

TEST_F(Provisioning, ChpasswdTakesTheLinesAndPamTheirPasswords) {
    if (geteuid() != 0)
        GTEST_SKIP() << "makes a user of its own, which needs root";
    for (const char* tool : {"/usr/sbin/useradd", "/usr/sbin/chpasswd", "/usr/bin/pamtester"})
        if (!fs::exists(tool))
            GTEST_SKIP() << tool << " is missing (install passwd and pamtester)";
    // A name of this test's own, which no other test or user on the machine has.
    const std::string user = "kswhash" + std::to_string(getpid());
    ASSERT_EQ(runProgram("/usr/sbin/useradd", {"-M", "-s", "/bin/false", user}).status, 0);
    struct Remove {
        std::string user;
        ~Remove() { runProgram("/usr/sbin/userdel", {user}); }
    } remove{user};

    writeWholeFile(path("user.txt"), user + "\n");
    const ProgramRun run =
        runCli({"--names", path("user.txt"), "--format", "chpasswd", "--hash", "default", "-o",
                path("hashes.txt"), "--people", path("people.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string line = readWholeFile(path("hashes.txt"));
    ASSERT_TRUE(line.starts_with(user + ":$")) << line;
    const std::string hash = line.substr(user.size() + 1, line.size() - user.size() - 2);
    const std::string password = readBack("people", path("people.csv")).at(0).password;

    const auto shell = [](const std::string& command) {
        return runProgram("/bin/sh", {"-c", command});
    };
    const ProgramRun set = shell("/usr/sbin/chpasswd -e < '" + path("hashes.txt") + "'");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_NE(readWholeFile("/etc/shadow").find("\n" + user + ":" + hash + ":"), std::string::npos);
    // pamtester reads the password from standard input.
    const auto authenticates = [&](const std::string& typed) {
        return shell("printf '%s\\n' '" + typed + "' | /usr/bin/pamtester login " + user +
                     " authenticate")
                   .status == 0;
    };
    EXPECT_TRUE(authenticates(password));
    EXPECT_FALSE(authenticates(password + "x"));
}

// Standard error on a pseudo-terminal, as in a terminal window: the progress
// is one line that rewrites itself, and is wiped at the end.
TEST_F(Provisioning, ProgressIsOneLineOnATerminalOnly) {
    const ProgramRun run =
        runOnTerminal(KESWOLD_CLI, {"-n", "12", "-j", "1", "--hash", "yescrypt", "--format", "csv"},
                      STDERR_FILENO);
    EXPECT_EQ(run.status, 0);
    const std::string& seen = run.err;
    EXPECT_TRUE(seen.starts_with("\rkeswold-cli: hashing ")) << seen;
    EXPECT_NE(seen.find(" of 12, "), std::string::npos) << seen;
    EXPECT_NE(seen.find(" s left\033[K"), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\n'), std::string::npos) << seen;
    EXPECT_TRUE(seen.ends_with("\r\033[K")) << seen;
}
