// SPDX-License-Identifier: GPL-3.0-or-later

// Follows a path to be written one name at a time, as the system would, and
// applies on every machine the system's rules for shared folders (sticky, and
// others may write in them), whatever the machine's settings say: a link there
// is followed, and a pipe or a file there written, only when it belongs to the
// writer or to the folder's owner.
#pragma once

#include <sys/stat.h>

#include <string>

namespace keswold {

class WalkedPath {
  public:
    WalkedPath() = default;
    ~WalkedPath();
    WalkedPath(const WalkedPath&) = delete;
    WalkedPath& operator=(const WalkedPath&) = delete;

    // Follows `path`, links and all. False, with error() or refusal() set,
    // when the path leads nowhere that may be written.
    bool walk(const std::string& path);

    // The folder the last name is in (an O_PATH descriptor), or -1 when the
    // path ended in a descriptor's name in /proc, which has no folder.
    int folder() const { return folder_; }
    const std::string& name() const { return name_; }
    // What the last name holds (an O_PATH descriptor, never a link), or -1
    // when the name is free; its status.
    int found() const { return found_; }
    const struct stat& info() const { return info_; }

    // When the last name was a descriptor's in /proc (/proc/self/fd/N and
    // its other spellings), N; else -1.
    int descriptor() const { return descriptor_; }

    int error() const { return error_; }
    const std::string& refusal() const { return refusal_; }

  private:
    bool fail(int error);
    bool refuse(std::string reason);

    int folder_ = -1;
    std::string name_;
    int found_ = -1;
    struct stat info_ {};
    int descriptor_ = -1;
    int error_ = 0;
    std::string refusal_;
};

// Whether `file` in the folder `dir` is a pipe or a regular file in a sticky
// folder that others (or its group) may write, owned by neither this process's
// user nor the folder's owner: anyone could have put it there.
bool plantedInSharedFolder(const struct stat& dir, const struct stat& file);

// Why the system's rule for shared folders keeps the writer away from `file`
// in the folder `dir`, or empty when it does not: a pipe or a regular file in
// a sticky folder that others (or its group) may write, owned by neither the
// writer nor the folder's owner.
std::string sharedFolderRefusal(const struct stat& dir, const struct stat& file);

} // namespace keswold
