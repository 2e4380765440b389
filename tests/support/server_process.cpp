// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/server_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace keswold::testing {

// If anything fails before the fork, pid_ stays -1, so running() is false and stop() does nothing.
ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::string& log, const std::string& user, int stopSignal)
    : stopSignal_(stopSignal) {
    // Everything the child needs is made before the fork.
    const passwd* account = !user.empty() && geteuid() == 0 ? getpwnam(user.c_str()) : nullptr;
    const uid_t uid = account ? account->pw_uid : 0;
    const gid_t gid = account ? account->pw_gid : 0;
    std::vector<std::string> line{program};
    line.insert(line.end(), args.begin(), args.end());
    // argv points into the strings of `line`, which must not change until execv in the child.
    std::vector<char*> argv;
    for (std::string& arg : line)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The originals close on exec, but the dup2 copies on 0, 1 and 2 do not, so only standard
    // input, output and error reach the server.
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // A named user that does not exist while running as root stops the start, rather than running
    // the server as root.
    if (logFd < 0 || nullFd < 0 || (!user.empty() && geteuid() == 0 && !account)) {
        if (logFd >= 0)
            close(logFd);
        if (nullFd >= 0)
            close(nullFd);
        return;
    }
    // Taken before the fork so that the child can tell whether it has since been re-parented.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Groups and gid must change while the process is still root, because after setuid they
        // would be refused. Exit 126 tells this apart from 127, a failed exec.
        if (account && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // Set after the change of user, which clears it; and the parent may
        // have gone already. (An emulator that cannot pass it on leaves the
        // destructor to stop the server.)
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(126);
        dup2(nullFd, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // execv does not search PATH, so `program` must be a full path.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its copies; the child keeps its own on 0, 1 and 2.
    close(logFd);
    close(nullFd);
}

ServerProcess::~ServerProcess() {
    stop();
}

bool ServerProcess::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    // WNOHANG returns 0 while the child lives. Otherwise the child has been reaped, and pid_ is
    // cleared so that no later kill reaches a reused pid.
    if (waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    pid_ = -1;
    return false;
}

bool ServerProcess::waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    // ready() is tried before the deadline check, so even a zero limit tests it once.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (running()) {
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ServerProcess::stop() {
    if (!running())
        return;
    kill(pid_, stopSignal_);
    // Polls every 10 ms for up to 5 seconds for the child to exit after the stop signal.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // SIGKILL cannot be caught, so the blocking waitpid returns and reaps the child.
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

} // namespace keswold::testing
