// The file a save writes before it takes the target's place: another user
// watching the folder must never open it, also where the file system has no
// unnamed temporary files and it has a name while it is written.
#include "support/child_process.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <spawn.h>
#include <sstream>
#include <string>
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
    int temporaries = 0; // names that appeared other than the saved lists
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
                if (name.size() < 4 || name.compare(name.size() - 4, 4, ".csv") != 0)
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

// Runs the save program on `folder`, with the library that refuses O_TMPFILE
// preloaded when `withoutTmpfile`.
Probe runSaves(const QString& folder, bool withoutTmpfile) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
            env.push_back(entry);
    }
    if (withoutTmpfile) {
        env.push_back(std::string("LD_PRELOAD=") + KESWOLD_NO_TMPFILE_SHIM);
        // A sanitized build wants its runtime loaded first; the shim is harmless.
        const char* asan = getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                      "verify_asan_link_order=0");
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string folderArg = QFile::encodeName(folder).toStdString();
    const std::string saves = std::to_string(kSaves), lines = std::to_string(kLines);
    char* argv[] = {const_cast<char*>(KESWOLD_SAVE_PROBE), const_cast<char*>(folderArg.c_str()),
                    const_cast<char*>(saves.c_str()), const_cast<char*>(lines.c_str()), nullptr};

    Probe probe;
    int errors[2];
    if (pipe(errors) != 0)
        return probe;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_addclose(&actions, errors[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, KESWOLD_SAVE_PROBE, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(errors[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;)
        probe.errors.append(buffer, static_cast<std::size_t>(n));
    close(errors[0]);
    if (spawned == 0)
        waitpid(pid, &probe.status, 0);
    return probe;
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
