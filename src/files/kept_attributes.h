// SPDX-License-Identifier: GPL-3.0-or-later

// What a replaced file hands on to the file that takes its place: its owner
// and mode only where that gives nobody more than they had, its group where
// the writer may keep it, and its extended attributes (the POSIX access list
// among them) whole, or a refusal that says why.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace keswold {

class KeptAttributes {
  public:
    // Nothing to keep: a new file stays its writer's, 0600.
    KeptAttributes() = default;

    // Reads what the old file has. `old` is any descriptor of it (O_PATH will
    // do) and `info` its status. False, with the reason in error(), when the
    // new file could not have what the old one has.
    bool read(int old, const struct stat& info);
    // Gives the new file the old file's group, whatever group its folder
    // gave it, and no access list the folder gave it, before anything is
    // written to it; false, with the reason, when an access list then cannot
    // be kept.
    bool prepare(int file);
    // Gives the new file its owner, mode and attributes, once it is written.
    bool apply(int file);

    const std::string& error() const { return error_; }

  private:
    bool fail(std::string reason);

    bool replacing_ = false;
    bool byRoot_ = false;
    bool ownFile_ = false;
    bool groupKept_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    mode_t mode_ = 0600;
    std::vector<std::pair<std::string, std::string>> attributes_; // name, value
    std::string error_;
};

} // namespace keswold
