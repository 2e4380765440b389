// A named file being written is removed when Ctrl+C, SIGTERM or SIGHUP stops
// the program, before the signal has its usual effect, so that an interrupted
// save never leaves a part-file full of passwords behind.
#pragma once

#include <string>

namespace keswold {

// While armed, SIGINT, SIGTERM and SIGHUP first remove `name` in the folder
// open as `folder`, then do what they did before. A signal the program
// ignores stays ignored. One file at a time: a second arm() while one is
// armed does nothing and returns false.
bool armRemoveOnInterrupt(int folder, const std::string& name);
// Puts the signals back as they were. Call it once the file is gone or has
// taken its final name.
void disarmRemoveOnInterrupt();

} // namespace keswold
