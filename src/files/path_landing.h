// SPDX-License-Identifier: GPL-3.0-or-later

// Where a path leads, to tell whether two paths name one file, existing or
// not: the folder its last name is in and that name, links followed as the
// system would (a dangling link leads to the name it holds), and the object
// found there.
#pragma once

#include <sys/stat.h>

#include <string>

namespace keswold {

struct PathLanding {
    bool walked = false; // false: the path leads nowhere, and nothing below is set
    // The folder the last name is in, and that name; none for a descriptor's
    // name in /proc that leads to no folder (a pipe, a terminal).
    bool inFolder = false;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    std::string name;
    bool exists = false;
    struct stat object {};
};

PathLanding landingOf(const std::string& path);

// Whether the two lead to one file: the same name in the same folder, or the
// same object (one device under two names too).
bool sameLanding(const PathLanding& a, const PathLanding& b);

} // namespace keswold
