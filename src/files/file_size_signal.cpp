// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/file_size_signal.h"

#include <csignal>
#include <mutex>

namespace keswold {
namespace {

std::mutex guard;
int holds = 0;
struct sigaction before;

} // namespace

void holdFileSizeSignal() {
    const std::lock_guard lock(guard);
    if (holds++ > 0)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &before);
}

void releaseFileSizeSignal() {
    const std::lock_guard lock(guard);
    if (holds == 0 || --holds > 0)
        return;
    sigaction(SIGXFSZ, &before, nullptr);
}

} // namespace keswold
