// SPDX-License-Identifier: GPL-3.0-or-later

// A server that a test runs as a child of its own, in the foreground, so
// that none outlives its test: stopped when the object goes, whatever the
// test's outcome, and killed by the kernel if the test process dies first,
// however it dies (PR_SET_PDEATHSIG), a crash or a timeout's SIGKILL
// included.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace keswold::testing {

class ServerProcess {
  public:
    // Starts `program` with `args`: standard input from /dev/null, standard
    // output and error appended to `log`; as `user` when one is named and the
    // test runs as root. `stopSignal` asks it to end; SIGKILL follows when it
    // has not within 5 seconds.
    ServerProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& log, const std::string& user = "", int stopSignal = SIGTERM);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Whether the server is still running.
    bool running();
    // Waits until `ready` is true while the server runs, for at most `limit`:
    // whether it came true.
    bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit);
    // Asks the server to end and waits for it (then kills it).
    void stop();

  private:
    pid_t pid_ = -1;
    int stopSignal_;
};

} // namespace keswold::testing
