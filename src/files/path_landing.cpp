// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/path_landing.h"

#include "files/path_walk.h"

namespace keswold {

// A path that is empty or ends in '/' is not walked at all, so the result keeps walked false.
// Otherwise the folder is identified by the device and inode from fstat on the descriptor
// WalkedPath left open, not by its spelling.
PathLanding landingOf(const std::string& path) {
    PathLanding landing;
    WalkedPath walked;
    if (path.empty() || path.back() == '/' || !walked.walk(path))
        return landing;
    landing.walked = true;
    struct stat folder {};
    if (walked.folder() >= 0 && fstat(walked.folder(), &folder) == 0) {
        landing.inFolder = true;
        landing.folderDevice = folder.st_dev;
        landing.folderInode = folder.st_ino;
        landing.name = walked.name();
    }
    landing.exists = walked.found() >= 0;
    if (landing.exists)
        landing.object = walked.info();
    return landing;
}

// A name not yet created still matches another spelling of it by folder and name. Only names that
// exist fall through to comparing the objects found.
bool sameLanding(const PathLanding& a, const PathLanding& b) {
    if (!a.walked || !b.walked)
        return false;
    if (a.inFolder && b.inFolder && a.folderDevice == b.folderDevice &&
        a.folderInode == b.folderInode && a.name == b.name)
        return true;
    if (!a.exists || !b.exists)
        return false;
    // Two character-device nodes match on the device number they stand for, even when they are
    // different inodes.
    if (S_ISCHR(a.object.st_mode) && S_ISCHR(b.object.st_mode))
        return a.object.st_rdev == b.object.st_rdev;
    return a.object.st_dev == b.object.st_dev && a.object.st_ino == b.object.st_ino;
}

} // namespace keswold
