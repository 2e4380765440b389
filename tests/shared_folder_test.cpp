// SPDX-License-Identifier: GPL-3.0-or-later

// Saving into a folder other users share (sticky, like /tmp), played with two
// users and the machine's protections for such folders both on and off: what
// another user planted there never receives the passwords. And a target
// swapped between a pipe and a file while it is opened.
#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace keswold::testing;
namespace fs = std::filesystem;

namespace {

// Users of these tests only: numbers, not accounts.
constexpr uid_t kOther = 4326;  // plants things in the shared folder
constexpr uid_t kWriter = 4327; // saves there

// The machine's protections for shared folders, set for one case and put back
// as they were when it ends: they are the machine's, shared with everything
// else running on it.
class Protections {
  public:
    Protections(int links, int regular, int fifos) {
        for (int i = 0; i < 3; ++i) {
            std::ifstream in(kFiles[i]);
            ok_ = ok_ && static_cast<bool>(in >> before_[i]);
        }
        const int wanted[] = {links, regular, fifos};
        for (int i = 0; i < 3 && ok_; ++i)
            ok_ = changed_[i] = set(kFiles[i], wanted[i]);
    }
    ~Protections() {
        for (int i = 0; i < 3; ++i)
            if (changed_[i]) {
                EXPECT_TRUE(set(kFiles[i], before_[i])) << "could not put back " << kFiles[i];
            }
    }
    Protections(const Protections&) = delete;
    Protections& operator=(const Protections&) = delete;

    bool ok() const { return ok_; }

  private:
    static bool set(const char* file, int value) {
        std::ofstream out(file);
        out << value << '\n';
        out.flush();
        return static_cast<bool>(out);
    }

    static constexpr const char* kFiles[] = {"/proc/sys/fs/protected_symlinks",
                                             "/proc/sys/fs/protected_regular",
                                             "/proc/sys/fs/protected_fifos"};
    int before_[3] = {-1, -1, -1};
    bool changed_[3] = {false, false, false};
    bool ok_ = true;
};

// Another user reading a pipe: blocked in open() until someone writes to it,
// then everything written, until the writers are gone.
class PipeReader {
  public:
    PipeReader(const std::string& fifo, uid_t uid) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            if (!becomeUser(uid, uid))
                _exit(1);
            if (write(fds[1], "r", 1) != 1)
                _exit(1);
            const int in = open(fifo.c_str(), O_RDONLY);
            char buffer[4096];
            for (ssize_t n; in >= 0 && (n = read(in, buffer, sizeof buffer)) > 0;)
                if (write(fds[1], buffer, static_cast<std::size_t>(n)) != n)
                    _exit(1);
            _exit(0);
        }
        close(fds[1]);
        from_ = fds[0];
        char ready = 0;
        if (read(from_, &ready, 1) != 1)
            return;
        // Ready once it sleeps in open().
        for (int i = 0; i < 200; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
            std::string pid, name, state;
            stat >> pid >> name >> state;
            if (state == "S")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        fifo_ = fifo;
    }

    // What reached the reader. Opening the pipe once more lets a reader still
    // waiting go.
    std::string stolen() {
        if (pid_ <= 0)
            return "<no reader>";
        const int unblock = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0)
            close(unblock);
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = read(from_, buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
        close(from_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return got;
    }
    ~PipeReader() {
        if (pid_ > 0)
            stolen();
    }

  private:
    pid_t pid_ = -1;
    int from_ = -1;
    std::string fifo_;
};

std::string contentOf(const fs::path& path) {
    return readWholeFile(path.string());
}

uid_t ownerOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

} // namespace

// What saves into the shared folder: keswold-cli, and the window's Save
// (save_probe) where the window is built.
const std::vector<const char*> kSavers{KESWOLD_CLI,
#ifdef KESWOLD_SAVE_PROBE
                                       KESWOLD_SAVE_PROBE
#endif
};

class SharedFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0 || !fs::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "needs root and setpriv, to play two users";
#ifdef KESWOLD_TEST_EMULATED
        GTEST_SKIP() << "starts the programs as other users, which the emulator's run cannot";
#endif
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = scratch_.path();
        chmod(dir_.c_str(), 0755);
        // Copies any user can run, as the build may sit under /root.
        for (const char* program : kSavers) {
            const fs::path copy = dir_ / fs::path(program).filename();
            fs::copy_file(program, copy);
            chmod(copy.c_str(), 0755);
        }
    }

    // Runs `program` (keswold-cli or save_probe, the window's Save) as `uid`.
    ProgramRun runAs(uid_t uid, const char* program, const std::vector<std::string>& args) {
        const std::string copy = (dir_ / fs::path(program).filename()).string();
        if (uid == 0)
            return runProgram(copy, args);
        const std::string id = std::to_string(uid);
        std::vector<std::string> line{"--reuid=" + id, "--regid=" + id, "--clear-groups", copy};
        line.insert(line.end(), args.begin(), args.end());
        return runProgram("/usr/bin/setpriv", line);
    }

    ScratchFolder scratch_{"keswold-shared"};
    fs::path dir_;
};

// In a sticky folder anyone may write, another user plants a pipe with a
// reader, a file of theirs, or a link to their pipe, under the name about to
// be saved. Whether the machine protects such folders or not, the save is
// refused with the reason, and nothing reaches the other user.
TEST_F(SharedFolderTest, WhatAnotherUserPlantedGetsNothing) {
    enum class Plant { Pipe, File, Link, OwnFile };
    const struct {
        const char* what;
        Plant plant;
        uid_t writer;
        const char* reason; // nullptr: saved
    } cases[] = {
        {"a pipe with a reader", Plant::Pipe, kWriter, "Refused: a pipe in a shared folder"},
        {"another user's file, root saving", Plant::File, 0, "Refused: a file in a shared folder"},
        {"another user's file, a user saving", Plant::File, kWriter,
         "Refused: a file in a shared folder"},
        {"a link to another user's pipe with a reader", Plant::Link, kWriter,
         "Permission denied (a link in a shared folder"},
        {"the writer's own file", Plant::OwnFile, kWriter, nullptr},
    };
    const struct {
        const char* what;
        int links, regular, fifos;
    } settings[] = {{"Debian's protections", 1, 2, 1}, {"no protections", 0, 0, 0}};
    const auto& programs = kSavers;

    const fs::path shared = dir_ / "shared";
    const fs::path theirs = dir_ / "theirs";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    fs::create_directory(theirs);
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    // The name the window's Save (save_probe) writes; keswold-cli is given it.
    const fs::path target = shared / "list-1.csv";
    const fs::path fifo = theirs / "fifo";

    for (const auto& setting : settings)
        for (const char* program : programs)
            for (const auto& c : cases) {
                const bool cli = program == std::string(KESWOLD_CLI);
                SCOPED_TRACE(std::string(c.what) + ", " + setting.what + ", " +
                             (cli ? "keswold-cli" : "the window's Save"));
                fs::remove_all(target);
                fs::remove_all(fifo);
                std::optional<PipeReader> reader;
                if (c.plant == Plant::Pipe || c.plant == Plant::Link) {
                    const fs::path pipe = c.plant == Plant::Pipe ? target : fifo;
                    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
                    ASSERT_EQ(chown(pipe.c_str(), kOther, kOther), 0);
                    chmod(pipe.c_str(), 0666); // whatever the umask
                    if (c.plant == Plant::Link) {
                        fs::create_symlink(fifo, target);
                        ASSERT_EQ(lchown(target.c_str(), kOther, kOther), 0);
                    }
                    reader.emplace(pipe.string(), kOther);
                } else {
                    ASSERT_TRUE(writeWholeFile(target.string(), "old\n"));
                    const uid_t owner = c.plant == Plant::OwnFile ? kWriter : kOther;
                    ASSERT_EQ(chown(target.c_str(), owner, owner), 0);
                    chmod(target.c_str(), 0600);
                }

                ProgramRun run;
                {
                    const Protections protections(setting.links, setting.regular, setting.fifos);
                    // Where they cannot be set (a read-only /proc/sys), the
                    // machine's own must give the same answers.
                    SCOPED_TRACE(protections.ok() ? "set" : "left as the machine has them");
                    run = cli ? runAs(c.writer, program,
                                      {"--seed", "7", "-n", "3", "-o", target.string()})
                              : runAs(c.writer, program, {shared.string(), "1", "3"});
                }
                const std::string stolen = reader ? reader->stolen() : "";
                EXPECT_EQ(stolen, "") << "the other user read what was saved";
                if (c.reason == nullptr) {
                    EXPECT_EQ(run.status, 0) << run.err;
                    EXPECT_NE(contentOf(target), "old\n");
                    EXPECT_EQ(ownerOf(target), c.writer);
                    continue;
                }
                EXPECT_EQ(run.status, 1) << run.err;
                EXPECT_NE(run.err.find(target.string() + ": " + c.reason), std::string::npos)
                    << run.err;
                EXPECT_EQ(ownerOf(target), kOther);
                if (c.plant == Plant::File) {
                    EXPECT_EQ(contentOf(target), "old\n");
                }
                std::vector<std::string> left;
                for (const auto& entry : fs::directory_iterator(shared))
                    left.push_back(entry.path().filename().string());
                EXPECT_EQ(left, std::vector<std::string>{"list-1.csv"}) << "a part-file was left";
            }
}

// The files read are judged as the files saved: a names file or word list
// that another user planted in a sticky folder anyone may write (say one that
// adds root), or a link of theirs there, is refused with the reason, whatever
// the machine's protections; the reader's own, or the folder owner's, is read.
TEST_F(SharedFolderTest, WhatAnotherUserPlantedIsNeverRead) {
    enum class Plant { File, Link, OwnFile, FolderOwnersFile };
    const struct {
        const char* what;
        const char* option;
        Plant plant;
        const char* reason; // nullptr: read
    } cases[] = {
        {"another user's names file", "--names", Plant::File,
         "Refused: a file in a shared folder (sticky, others may write there) that belongs to "
         "another user, who could have put anything in it"},
        {"another user's word list", "--wordlist", Plant::File, "Refused: a file in a shared"},
        {"another user's link to their names file", "--names", Plant::Link,
         "Permission denied (a link in a shared folder"},
        {"the reader's own names file", "--names", Plant::OwnFile, nullptr},
        {"the folder owner's word list", "--wordlist", Plant::FolderOwnersFile, nullptr},
    };
    const struct {
        const char* what;
        int links, regular, fifos;
    } settings[] = {{"Debian's protections", 1, 2, 1}, {"no protections", 0, 0, 0}};

    const fs::path shared = dir_ / "shared";
    const fs::path theirs = dir_ / "theirs";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    fs::create_directory(theirs);
    chmod(theirs.c_str(), 0755);
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    const fs::path planted = shared / "list.txt";
    const fs::path kept = theirs / "list.txt";
    const std::string lines = "alpha\nroot\ngamma\n";

    for (const auto& setting : settings)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + setting.what);
            fs::remove_all(planted);
            fs::remove_all(kept);
            const fs::path file = c.plant == Plant::Link ? kept : planted;
            ASSERT_TRUE(writeWholeFile(file.string(), lines));
            chmod(file.c_str(), 0644);
            const uid_t owner = c.plant == Plant::OwnFile            ? kWriter
                                : c.plant == Plant::FolderOwnersFile ? ownerOf(shared)
                                                                     : kOther;
            ASSERT_EQ(chown(file.c_str(), owner, owner), 0);
            if (c.plant == Plant::Link) {
                fs::create_symlink(kept, planted);
                ASSERT_EQ(lchown(planted.c_str(), kOther, kOther), 0);
            }

            ProgramRun run;
            {
                const Protections protections(setting.links, setting.regular, setting.fifos);
                SCOPED_TRACE(protections.ok() ? "set" : "left as the machine has them");
                run = runAs(kWriter, KESWOLD_CLI,
                            {c.option, planted.string(), "--format", "csv", "--seed", "7"});
            }
            if (c.reason == nullptr) {
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_NE(run.out.find(std::string(c.option) == "--names" ? "root," : "alpha"),
                          std::string::npos)
                    << run.out;
                continue;
            }
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find(planted.string() + ": " + c.reason), std::string::npos)
                << run.err;
            EXPECT_EQ(run.out, "");
        }
}

// The target is swapped with another name in a loop, between a pipe and a
// file that holds something. Whatever was judged is what is written: the file
// is replaced whole or the save refused, never written into where it is.
TEST(SwapRace, AFileIsNeverWrittenInPlace) {
    ScratchFolder scratch("keswold-swap");
    ASSERT_FALSE(scratch.path().empty());
    const std::string a = (scratch.path() / "a").string();
    const std::string b = (scratch.path() / "b").string();
    ASSERT_EQ(mkfifo(a.c_str(), 0600), 0);
    ASSERT_TRUE(writeWholeFile(b, "old\n"));

    const pid_t swapper = fork();
    if (swapper == 0) {
        for (;;)
            renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    }
    ASSERT_GT(swapper, 0);
    int inPlace = 0, replaced = 0, refused = 0;
    for (int i = 0; i < 300; ++i) {
        // Held still while the test finds the file and sees what it holds.
        kill(swapper, SIGSTOP);
        int status = 0;
        waitpid(swapper, &status, WUNTRACED);
        struct stat info {};
        const bool aIsFile = stat(a.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        const std::string& file = aIsFile ? a : b;
        const std::string& other = aIsFile ? b : a;
        if (stat(other.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
            unlink(other.c_str()); // a save replaced the pipe: a pipe again
            ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
        }
        const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        const std::string before = readWholeFile("/proc/self/fd/" + std::to_string(held));
        kill(swapper, SIGCONT);

        const ProgramRun run = runProgram(KESWOLD_CLI, {"-n", "3", "-o", a});
        const std::string after = readWholeFile("/proc/self/fd/" + std::to_string(held));
        close(held);
        if (after != before)
            ++inPlace;
        else if (run.status == 0)
            ++replaced;
        else
            ++refused;
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.err;
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    EXPECT_EQ(inPlace, 0) << "a file was written where it stood (" << replaced << " replaced, "
                          << refused << " refused)";
    EXPECT_GT(replaced + refused, 0);
}
