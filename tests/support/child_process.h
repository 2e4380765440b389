// SPDX-License-Identifier: GPL-3.0-or-later

// Child processes for tests: a piece of a test run in a forked child, so that
// it can drop root's rights or limit file sizes without touching the test
// process, and a whole program run with its output collected.
#pragma once

#include "files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace keswold::testing {

// Runs `body` in a child after `prepare`, and returns the text `body` returned;
// nullopt when `prepare` failed, so the case cannot be set up on this machine.
// Only for programs with no QCoreApplication: the child must not inherit Qt's
// threads.
inline std::optional<std::string> runInChild(const std::function<bool()>& prepare,
                                             const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string out = prepare() ? "+" + body() : "-";
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                _exit(1);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    if (out.empty() || out[0] != '+')
        return std::nullopt;
    return out.substr(1);
}

// Becomes an ordinary user: `nobody` when running as root (root may write
// anything), else stays the user the tests run as.
inline bool beUnprivileged() {
    if (geteuid() != 0)
        return true;
    const passwd* nobody = getpwnam("nobody");
    return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 &&
           setuid(nobody->pw_uid) == 0 && geteuid() != 0;
}

// Becomes the user `uid`, in group `gid` and the `groups` besides; root only.
// The numbers need not be accounts of the machine, so no account is made.
inline bool becomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {}) {
    return geteuid() == 0 && setgroups(groups.size(), groups.data()) == 0 && setgid(gid) == 0 &&
           setuid(uid) == 0;
}

// Makes every write beyond `bytes` into any file fail with EFBIG, as a full
// disk would, instead of killing the process.
inline bool limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

struct ProgramRun {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The machine an ELF program is built for (its e_machine); 0 for any other file.
inline std::uint16_t elfMachine(const std::string& program) {
    unsigned char header[20] = {};
    std::ifstream(program, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    if (header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F')
        return 0;
    return static_cast<std::uint16_t>(header[5] == 2 ? header[18] << 8 | header[19]
                                                     : header[19] << 8 | header[18]);
}

// The start of a command line that runs `program`: the program itself; or,
// where the tests were cross-built for another processor and the kernel here
// cannot start its programs (no binfmt), the emulator that runs the tests
// (KESWOLD_TEST_EMULATOR) followed by the program, when the program is one of
// that processor's like the test itself. The machine's own sh, python3 or
// setpriv start directly.
inline std::vector<std::string> launchLine(const std::string& program) {
#if defined(KESWOLD_TEST_EMULATOR)
    // Under qemu-user, /proc/self/exe is the emulated test program.
    if (elfMachine(program) == elfMachine("/proc/self/exe"))
        return {KESWOLD_TEST_EMULATOR, program};
#endif
    return {program};
}

// In a forked child: becomes `program` with `args`, through the emulator
// where launchLine() says so; exits 127 when it cannot be started.
[[noreturn]] inline void execProgram(const std::string& program,
                                     const std::vector<std::string>& args) {
    std::vector<std::string> line = launchLine(program);
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : line)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Runs `program` with `args`, standard input from /dev/null. A non-zero
// `fileSizeLimit` makes every write beyond it fail, as a full disk would;
// `stdoutPath` sends standard output to that file instead of collecting it.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             rlim_t fileSizeLimit = 0, const char* stdoutPath = nullptr) {
    char outPath[] = "/tmp/keswold-run-out.XXXXXX";
    char errPath[] = "/tmp/keswold-run-err.XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    ProgramRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(stdoutPath ? open(stdoutPath, O_WRONLY) : outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        if (fileSizeLimit != 0)
            limitFileSize(fileSizeLimit);
        execProgram(program, args);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    close(outFd);
    close(errFd);
    run.out = readWholeFile(outPath);
    run.err = readWholeFile(errPath);
    unlink(outPath);
    unlink(errPath);
    return run;
}

// Why this build cannot run a program under a memory limit, or nullptr.
inline const char* memoryLimitUnavailable() {
#if defined(__SANITIZE_ADDRESS__)
    return "the address sanitizer cannot run under a memory limit";
#elif defined(KESWOLD_TEST_EMULATED)
    return "the memory limit would hold the emulator running the program too";
#else
    return nullptr;
#endif
}

// Runs `program` with `args` under the shell's `ulimit -v kib`.
inline ProgramRun runUnderMemoryLimit(int kib, const std::string& program,
                                      const std::vector<std::string>& args) {
    std::vector<std::string> line{"-c", "ulimit -v " + std::to_string(kib) + "; exec \"$@\"", "sh",
                                  program};
    line.insert(line.end(), args.begin(), args.end());
    return runProgram("/bin/sh", line);
}

// Runs `program` with `args` and its descriptor `onTerminal` (standard output
// or standard error) on a pseudo-terminal that is also its controlling
// terminal (/dev/tty), as in a terminal window, standard input from
// /dev/null. The terminal is raw, so the bytes arrive as written: that
// stream's text in the result is what reached the terminal.
inline ProgramRun runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                                int onTerminal = STDOUT_FILENO) {
    int terminal = -1;
    int side = -1;
    ProgramRun run;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return run;
    }
    termios raw;
    tcgetattr(side, &raw);
    cfmakeraw(&raw);
    tcsetattr(side, TCSANOW, &raw);
    char otherPath[] = "/tmp/keswold-tty-other.XXXXXX";
    const int otherFd = mkstemp(otherPath);
    const int other = onTerminal == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO;
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(side, TIOCSCTTY, 0);
        dup2(side, onTerminal);
        dup2(otherFd, other);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        execProgram(program, args);
    }
    close(side);
    // Read until the program's side is closed: Linux then says EIO.
    std::string& seen = onTerminal == STDOUT_FILENO ? run.out : run.err;
    char buffer[4096];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        seen.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    close(otherFd);
    (onTerminal == STDOUT_FILENO ? run.err : run.out) = readWholeFile(otherPath);
    unlink(otherPath);
    return run;
}

} // namespace keswold::testing
