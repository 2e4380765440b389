// SPDX-License-Identifier: GPL-3.0-or-later

// A named file being written is removed when a signal ends the program (Ctrl+C,
// Ctrl+\, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1 and every other signal
// whose default is to end it), before the signal has its usual effect, so that
// a stopped save never leaves a part-file full of passwords behind. Only
// SIGKILL cannot be caught.
#pragma once

#include <string>

namespace keswold {

// While armed, each signal whose default action ends the program first
// removes `name` in the folder open as `folder`, then does what it did
// before. A signal the program ignores stays ignored. Up to 16 files at a
// time (the files of a set); false where that many are armed already.
bool armRemoveOnInterrupt(int folder, const std::string& name);
// The file is left alone again; once none is armed, the signals are put back
// as they were. Call it once the file is gone or has taken its final name.
void disarmRemoveOnInterrupt(int folder, const std::string& name);

} // namespace keswold
