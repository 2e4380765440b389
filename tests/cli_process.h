// Runs the real keswold-cli binary and collects what it says.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct CliRun {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `program` with `args`, standard input from /dev/null. A non-zero
// `fileSizeLimit` makes every write beyond it fail, as a full disk would;
// `stdoutPath` sends standard output to that file instead of collecting it.
inline CliRun runProgram(const std::string& program, const std::vector<std::string>& args,
                         rlim_t fileSizeLimit = 0, const char* stdoutPath = nullptr) {
    char outPath[] = "/tmp/keswold-cli-out.XXXXXX";
    char errPath[] = "/tmp/keswold-cli-err.XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    CliRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(stdoutPath ? open(stdoutPath, O_WRONLY) : outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        if (fileSizeLimit != 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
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

inline CliRun runCli(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0,
                     const char* stdoutPath = nullptr) {
    return runProgram(KESWOLD_CLI, args, fileSizeLimit, stdoutPath);
}
