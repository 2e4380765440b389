#include "files/remove_on_interrupt.h"

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace keswold {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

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
    for (int i = 0; i < kCount; ++i) {
        if (kSignals[i] == signal && installed[i]) {
            sigaction(signal, &before[i], nullptr);
            installed[i] = false;
        }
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
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kCount; ++i) {
        installed[i] = false;
        if (sigaction(kSignals[i], nullptr, &before[i]) != 0 || before[i].sa_handler == SIG_IGN)
            continue;
        installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
    return true;
}

void disarmRemoveOnInterrupt() {
    armed = 0;
    for (int i = 0; i < kCount; ++i) {
        if (installed[i])
            sigaction(kSignals[i], &before[i], nullptr);
        installed[i] = false;
    }
}

} // namespace keswold
