// SPDX-License-Identifier: GPL-3.0-or-later

// The file a save writes before it takes the target's place: another user
// watching the folder must never open it, also where the file system has no
// unnamed temporary files and it has a name while it is written; an
// interrupted save leaves none behind; a save lasts once it is told done.
#include "support/child_process.h"
#include "support/qt_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

using namespace keswold::testing;

extern char** environ;

namespace {

constexpr int kSaves = 20;
constexpr int kLines = 10000; // about 1 MB a save

struct Watched {
    int temporaries = 0; // part-files that appeared beside the saved lists
    int opened = 0;      // files the watcher could open
};

// A child process, running as another user, that tries to open every file
// that appears in `folder` until a file named "done" appears.
class Watcher {
  public:
    explicit Watcher(const QString& folder) : folder_(QFile::encodeName(folder).toStdString()) {
        int ready[2], result[2];
        if (pipe(ready) != 0 || pipe(result) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(result[0]);
            _exit(watch(ready[1], result[1]));
        }
        close(ready[1]);
        close(result[1]);
        result_ = result[0];
        char answer = '-';
        ready_ = read(ready[0], &answer, 1) == 1 && answer == '+';
        close(ready[0]);
    }

    bool ready() const { return ready_; }

    Watched stop() {
        Watched seen;
        FILE* done = std::fopen((folder_ + "/done").c_str(), "w");
        if (done)
            std::fclose(done);
        std::string out;
        char buffer[256];
        for (ssize_t n; (n = read(result_, buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        close(result_);
        waitpid(pid_, nullptr, 0);
        std::istringstream(out) >> seen.temporaries >> seen.opened;
        return seen;
    }

  private:
    int watch(int ready, int result) const {
        const int events = inotify_init1(IN_CLOEXEC);
        const bool watching = beUnprivileged() && geteuid() != 0 && events >= 0 &&
                              inotify_add_watch(events, folder_.c_str(), IN_CREATE) >= 0;
        if (write(ready, watching ? "+" : "-", 1) != 1 || !watching)
            return 1;
        Watched seen;
        alignas(inotify_event) char buffer[4096];
        for (bool done = false; !done;) {
            const ssize_t n = read(events, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                const std::string name = event->len ? event->name : "";
                if (name == "done") {
                    done = true;
                    continue;
                }
                if (name.starts_with(".keswold-"))
                    ++seen.temporaries;
                const int fd = open((folder_ + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    ++seen.opened;
                    close(fd);
                }
            }
        }
        const std::string out =
            std::to_string(seen.temporaries) + " " + std::to_string(seen.opened);
        return write(result, out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1;
    }

    std::string folder_;
    pid_t pid_ = -1;
    int result_ = -1;
    bool ready_ = false;
};

struct Probe {
    int status = -1;
    std::string errors;
};

// The signals whose default ends a program, that a save must clean up after.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM};

// A program started with `preload` in LD_PRELOAD and `extraEnv` added, its
// standard error on a pipe; the signals above and SIGXFSZ at their defaults,
// whatever the test inherited.
class Started {
  public:
    Started(const std::vector<std::string>& args, const std::vector<std::string>& preload,
            const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
                env.push_back(entry);
        }
        if (!preload.empty()) {
            std::string list = "LD_PRELOAD=";
            for (const std::string& library : preload)
                list += library + ":";
            env.push_back(list);
            // A sanitized build wants its runtime loaded first; the shims are harmless.
            const char* asan = getenv("ASAN_OPTIONS");
            env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0");
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        int errors[2];
        if (pipe(errors) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
        posix_spawn_file_actions_addclose(&actions, errors[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t toDefault;
        sigemptyset(&toDefault);
        posix_spawnattr_setsigmask(&attributes, &toDefault);
        for (const int signal : kEndingSignals)
            sigaddset(&toDefault, signal);
        sigaddset(&toDefault, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &toDefault);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(errors[1]);
        errors_ = errors[0];
    }

    pid_t pid() const { return pid_; }

    // Waits for the program's end; its status as waitpid gives it.
    Probe finish() {
        Probe probe;
        char buffer[4096];
        for (ssize_t n; errors_ >= 0 && (n = read(errors_, buffer, sizeof buffer)) > 0;)
            probe.errors.append(buffer, static_cast<std::size_t>(n));
        if (errors_ >= 0)
            close(errors_);
        errors_ = -1;
        if (pid_ > 0)
            waitpid(pid_, &probe.status, 0);
        pid_ = -1;
        return probe;
    }

    ~Started() { finish(); }

  private:
    pid_t pid_ = -1;
    int errors_ = -1;
};

std::string encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Runs the save program on `folder`, with the library that refuses O_TMPFILE
// preloaded when `withoutTmpfile`.
Probe runSaves(const QString& folder, bool withoutTmpfile) {
    std::vector<std::string> preload;
    if (withoutTmpfile)
        preload.push_back(KESWOLD_NO_TMPFILE_SHIM);
    return Started({KESWOLD_SAVE_PROBE, encoded(folder), std::to_string(kSaves),
                    std::to_string(kLines)},
                   preload)
        .finish();
}

} // namespace

TEST(SaveTemporaryFile, AnotherUserWatchingTheFolderNeverOpensIt) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to watch as another user";
    const struct {
        const char* what;
        bool withoutTmpfile;
    } cases[] = {
        {"file system with unnamed temporary files", false},
        {"file system without them", true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Open to others, as a home folder often is, under the usual umask.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const mode_t oldUmask = umask(022);

        Watcher watcher(dir.path());
        if (!watcher.ready()) {
            umask(oldUmask);
            GTEST_SKIP() << "cannot watch the folder as an ordinary user here";
        }
        const Probe probe = runSaves(dir.path(), c.withoutTmpfile);
        const Watched seen = watcher.stop();
        umask(oldUmask);

        EXPECT_TRUE(WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0)
            << c.what << ": " << probe.errors;
        if (c.withoutTmpfile) {
            int refused = 0;
            const auto at = probe.errors.find("O_TMPFILE refused ");
            if (at != std::string::npos)
                refused = std::atoi(probe.errors.c_str() + at + 18);
            EXPECT_GE(refused, kSaves) << "the save did not go the named way: " << probe.errors;
            EXPECT_GE(seen.temporaries, kSaves) << c.what << ": the watcher saw no temporary files";
        }
        EXPECT_EQ(seen.opened, 0) << c.what << ": another user opened " << seen.opened
                                  << " of the files being written";
        for (int i = 1; i <= kSaves; ++i) {
            const QFileInfo saved(dir.filePath(QString("list-%1.csv").arg(i)));
            EXPECT_EQ(saved.size(), qint64{kLines} * 101) << c.what;
            struct stat info {};
            EXPECT_EQ(stat(QFile::encodeName(saved.filePath()).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0600u) << c.what;
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), kSaves + 1)
            << c.what << ": a temporary file was left behind";
    }
}

// Ctrl+C, Ctrl+\, SIGTERM, SIGHUP, SIGPIPE or another signal that ends a
// program while a large list is written, where the file being written has a
// name: the program stops as the signal says, the old file stays, and no
// part-file full of passwords is left beside it.
TEST(SaveTemporaryFile, AnInterruptedSaveLeavesNoPartFile) {
    // Ctrl+\ would leave a core file of its own.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    struct Case {
        const char* program;
        int signal;
    };
    std::vector<Case> cases;
    for (const char* program : {"keswold-cli", "window's save"})
        for (const int signal : kEndingSignals)
            cases.push_back({program, signal});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + sigabbrev_np(c.signal));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string target = encoded(dir.filePath("list-1.csv"));
        ASSERT_TRUE(writeWholeFile(target, "old list\r\n"));
        const std::vector<std::string> args =
            c.program == std::string("keswold-cli")
                ? std::vector<std::string>{KESWOLD_CLI, "-n", "32000", "-l", "99", "-o", target}
                : std::vector<std::string>{KESWOLD_SAVE_PROBE, encoded(dir.path()), "1", "30000"};
        // Each write slowed, so that the signal comes part-way.
        Started program(args, {KESWOLD_NO_TMPFILE_SHIM}, {"KESWOLD_SLOW_WRITES=20"});
        ASSERT_GT(program.pid(), 0);
        bool writing = false;
        for (int i = 0; i < 5000 && !writing; ++i) {
            writing = namesIn(dir.path()).size() > 1;
            if (!writing)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(writing) << "the save never made its file";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(program.pid(), c.signal);
        const Probe probe = program.finish();

        EXPECT_TRUE(WIFSIGNALED(probe.status) && WTERMSIG(probe.status) == c.signal)
            << "status " << probe.status << ": " << probe.errors;
        EXPECT_EQ(namesIn(dir.path()), QStringList{"list-1.csv"}) << "a part-file was left";
        EXPECT_EQ(readWholeFile(target), "old list\r\n");
    }
}

// Past the file size limit (`ulimit -f`), a save fails with the system's
// "File too large", status 1, the old file whole and no part-file left,
// instead of the program being killed with its part-file; with unnamed
// temporary files and without.
TEST(SaveTemporaryFile, PastTheFileSizeLimitTheSaveFailsInWords) {
    for (const bool withoutTmpfile : {false, true}) {
        SCOPED_TRACE(withoutTmpfile ? "named part-file" : "unnamed part-file");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string target = encoded(dir.filePath("list.txt"));
        ASSERT_TRUE(writeWholeFile(target, "old list\n"));
        std::vector<std::string> preload;
        if (withoutTmpfile)
            preload.push_back(KESWOLD_NO_TMPFILE_SHIM);
        Started program({"/bin/sh", "-c", "ulimit -f 8 && exec \"$0\" -n 1000 -l 99 -o \"$1\"",
                         KESWOLD_CLI, target},
                        preload);
        const Probe probe = program.finish();
        EXPECT_TRUE(WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 1)
            << "status " << probe.status << ": " << probe.errors;
        EXPECT_NE(probe.errors.find("keswold-cli: " + target + ": File too large"),
                  std::string::npos)
            << probe.errors;
        EXPECT_EQ(readWholeFile(target), "old list\n");
        EXPECT_EQ(namesIn(dir.path()), QStringList{"list.txt"}) << "a part-file was left";
    }
}

// After a save is told done, a power cut leaves the new file: the folder that
// holds the new name is synced after the rename, by both programs, with
// unnamed temporary files and without.
TEST(SaveTemporaryFile, TheNewNameIsSyncedAfterTheRename) {
    for (const bool withoutTmpfile : {false, true}) {
        for (const bool cli : {true, false}) {
            SCOPED_TRACE(std::string(cli ? "keswold-cli" : "window's save") +
                         (withoutTmpfile ? " without O_TMPFILE" : ""));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            ASSERT_TRUE(writeWholeFile(dir.filePath("list-1.csv"), "old\r\n"));
            std::vector<std::string> preload{KESWOLD_SYNC_WATCH_SHIM};
            if (withoutTmpfile)
                preload.push_back(KESWOLD_NO_TMPFILE_SHIM);
            const std::vector<std::string> args =
                cli ? std::vector<std::string>{KESWOLD_CLI, "-o",
                                               encoded(dir.filePath("list-1.csv"))}
                    : std::vector<std::string>{KESWOLD_SAVE_PROBE, encoded(dir.path()), "2", "10"};
            const Probe probe = Started(args, preload).finish();
            ASSERT_TRUE(WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0) << probe.errors;
            int renames = -1, synced = -1;
            const auto at = probe.errors.find("renames ");
            ASSERT_NE(at, std::string::npos) << probe.errors;
            std::sscanf(probe.errors.c_str() + at, "renames %d, followed by a folder sync %d",
                        &renames, &synced);
            // Without unnamed files, the file is renamed complete first.
            EXPECT_EQ(renames, (cli ? 1 : 2) * (withoutTmpfile ? 2 : 1));
            EXPECT_EQ(synced, renames);
        }
    }
}

// The longest name a file system takes (255 bytes) saves too, also where the
// file being written needs a name of its own beside it.
TEST(SaveTemporaryFile, TheLongestNamesSave) {
    for (const bool withoutTmpfile : {false, true}) {
        for (const std::size_t length : {std::size_t{250}, std::size_t{255}}) {
            SCOPED_TRACE(std::to_string(length) + (withoutTmpfile ? " without O_TMPFILE" : ""));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const std::string target = encoded(dir.path()) + "/" + std::string(length, 'n');
            ASSERT_TRUE(writeWholeFile(target, "old"));
            std::vector<std::string> preload;
            if (withoutTmpfile)
                preload.push_back(KESWOLD_NO_TMPFILE_SHIM);
            const Probe probe =
                Started({KESWOLD_CLI, "--seed", "7", "-n", "3", "-o", target}, preload).finish();
            EXPECT_TRUE(WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0) << probe.errors;
            EXPECT_EQ(readWholeFile(target), "xZpkUPWoBM\naHZJHXvZxp\nvHMgusznVb\n");
            EXPECT_EQ(namesIn(dir.path()).size(), 1);
        }
    }
}
