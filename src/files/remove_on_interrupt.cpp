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
constexpr int kFiles = 16;

// Read by the handler: a slot's folder and name are set before it is marked
// in use, and it is marked free before they change.
struct Armed {
    volatile sig_atomic_t inUse = 0;
    int folder = -1;
    char name[256] = {};
};
Armed files[kFiles];
struct sigaction before[kCount];
bool installed[kCount];

void restoreSignals() {
    for (int i = 1; i < kCount; ++i) {
        if (installed[i])
            sigaction(i, &before[i], nullptr);
        installed[i] = false;
    }
}

void onInterrupt(int signal) {
    for (Armed& file : files) {
        if (file.inUse)
            unlinkat(file.folder, file.name, 0);
        file.inUse = 0;
    }
    restoreSignals();
    // Blocked until this handler returns, then it acts as it did before.
    raise(signal);
}

bool anyArmed() {
    for (const Armed& file : files)
        if (file.inUse)
            return true;
    return false;
}

void installHandler() {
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
}

} // namespace

bool armRemoveOnInterrupt(int folder, const std::string& name) {
    if (name.size() >= sizeof files[0].name)
        return false;
    for (Armed& file : files) {
        if (file.inUse)
            continue;
        const bool first = !anyArmed();
        file.folder = folder;
        std::memcpy(file.name, name.c_str(), name.size() + 1);
        file.inUse = 1;
        if (first)
            installHandler();
        return true;
    }
    return false;
}

void disarmRemoveOnInterrupt(int folder, const std::string& name) {
    for (Armed& file : files)
        if (file.inUse && file.folder == folder && name == file.name)
            file.inUse = 0;
    if (!anyArmed())
        restoreSignals();
}

} // namespace keswold
