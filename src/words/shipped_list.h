// SPDX-License-Identifier: GPL-3.0-or-later

// Where the word list shipped with the program is: in its build folder, or
// where the package installs it.
#pragma once

#include <sys/types.h>

#include <string>

namespace keswold::words {

// The shipped list's file. Beside the program in share/keswold/, where the
// build puts it; else, for an installed program, in share/keswold/ of the
// prefix it is installed under. Both are found from the program's own place
// (/proc/self/exe), never from the working folder or the environment, so the
// list is as trustworthy as the program itself; the list file is then to
// belong to root or to the program's owner (readWordList checks it).
struct ShippedList {
    std::string path; // empty where the system does not tell the program's place
    uid_t programOwner = 0;
};
ShippedList shippedList();

} // namespace keswold::words
