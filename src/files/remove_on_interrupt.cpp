// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/remove_on_interrupt.h"

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace keswold {
namespace {

// Whether the default action of `signal` ends the program. SIGKILL cannot be
// caught, and SIGXFSZ is ignored while a file is written (file_size_signal.h).
bool endsTheProgram(int signal) {
    switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
    case SIGXFSZ:
        return false;
    default:
        return true;
    }
}

constexpr int kCount = _NSIG;

// Read by the handler, so plain data set before the handler goes in.
volatile sig_atomic_t armed = 0;
int folderFd = -1;
char fileName[256];
struct sigaction before[kCount];
bool installed[kCount];

void onInterrupt(int signal) {
    if (armed)
        unlinkat(folderFd, fileName, 0);
    armed = 0;
    for (int i = 1; i < kCount; ++i) {
        if (installed[i])
            sigaction(i, &before[i], nullptr);
        installed[i] = false;
    }
    // Blocked until this handler returns, then it acts as it did before.
    raise(signal);
}

} // namespace

bool armRemoveOnInterrupt(int folder, const std::string& name) {
    if (armed || name.size() >= sizeof fileName)
        return false;
    folderFd = folder;
    std::memcpy(fileName, name.c_str(), name.size() + 1);
    armed = 1;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // No other signal runs the handler again while it works.
    sigfillset(&action.sa_mask);
    for (int i = 1; i < kCount; ++i) {
        installed[i] = false;
        // Signals the C library keeps for itself refuse to be read.
        if (!endsTheProgram(i) || sigaction(i, nullptr, &before[i]) != 0 ||
            before[i].sa_handler == SIG_IGN)
            continue;
        installed[i] = sigaction(i, &action, nullptr) == 0;
    }
    return true;
}

void disarmRemoveOnInterrupt() {
    armed = 0;
    for (int i = 1; i < kCount; ++i) {
        if (installed[i])
            sigaction(i, &before[i], nullptr);
        installed[i] = false;
    }
}

} // namespace keswold
