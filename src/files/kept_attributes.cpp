// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/kept_attributes.h"

#include "files/held_descriptor.h"

#include <cerrno>
#include <cstring>

#include <sys/xattr.h>
#include <unistd.h>

namespace keswold {
namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// The list of names, or the values, of a file's attributes, read through the
// descriptor's name in /proc, which also serves an O_PATH descriptor.
template <typename Read> bool readGrowing(std::string& into, const Read& read) {
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return false;
        into.resize(static_cast<std::size_t>(size));
        const ssize_t got = read(into.data(), into.size());
        if (got >= 0) {
            into.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) // grown in between: ask again
            return false;
    }
    return false;
}

} // namespace

bool KeptAttributes::fail(std::string reason) {
    error_ = std::move(reason);
    return false;
}

bool KeptAttributes::read(int old, const struct stat& info) {
    replacing_ = true;
    byRoot_ = geteuid() == 0;
    ownFile_ = info.st_uid == geteuid();
    owner_ = info.st_uid;
    group_ = info.st_gid;
    // Another user's mode would hand the new file to whoever that user chose.
    mode_ = ownFile_ || byRoot_ ? info.st_mode & 0777 : 0600;

    const std::string self = descriptorPath(old);
    std::string names;
    const bool listed = readGrowing(names, [&](char* buffer, std::size_t size) {
        return listxattr(self.c_str(), buffer, size);
    });
    if (!listed) {
        if (errno == ENOTSUP) // the file system keeps none
            return true;
        return fail("Cannot read the file's extended attributes (" +
                    std::string(std::strerror(errno)) + ")");
    }
    for (std::size_t at = 0; at < names.size();) {
        std::string name(names.c_str() + at);
        at += name.size() + 1;
        if (name.empty())
            continue;
        std::string value;
        const bool got = readGrowing(value, [&](char* buffer, std::size_t size) {
            return getxattr(self.c_str(), name.c_str(), buffer, size);
        });
        if (!got)
            return fail("Cannot read the file's extended attribute " + name + " (" +
                        std::strerror(errno) + ")");
        attributes_.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

bool KeptAttributes::prepare(int file) {
    if (!replacing_)
        return true;
    // The group the new file was given, which a setgid folder chooses.
    struct stat made {};
    if (fstat(file, &made) != 0)
        return fail(std::strerror(errno));
    groupKept_ =
        byRoot_ || made.st_gid == group_ || fchown(file, static_cast<uid_t>(-1), group_) == 0;
    if (!groupKept_)
        mode_ &= 0700; // the group's share would go to a group the old file never had
    const bool sameHands = byRoot_ || (ownFile_ && groupKept_);
    bool hadAccessList = false;
    for (const auto& [name, value] : attributes_) {
        hadAccessList = hadAccessList || name == kAccessList;
        if (name == kAccessList && !sameHands)
            return fail(
                std::string("The file has an access list (ACL) that the new file cannot "
                            "keep: ") +
                (ownFile_ ? "its group is not one of yours" : "it belongs to another user"));
    }
    // A folder's default access list is given to every file made in it;
    // the old file had none, so neither has the new one.
    if (!hadAccessList && fremovexattr(file, kAccessList) != 0 && errno != ENODATA &&
        errno != ENOTSUP)
        return fail("Cannot remove the access list (ACL) the folder gives new files (" +
                    std::string(std::strerror(errno)) + ")");
    return true;
}

bool KeptAttributes::apply(int file) {
    if (!replacing_)
        return true;
    if (byRoot_ && fchown(file, owner_, group_) != 0)
        return fail(std::strerror(errno));
    if (fchmod(file, mode_) != 0)
        return fail(std::strerror(errno));
    // After the mode: an access list sets the group's bits from its mask.
    for (const auto& [name, value] : attributes_) {
        if (fsetxattr(file, name.c_str(), value.data(), value.size(), 0) != 0)
            return fail("Cannot keep the file's extended attribute " + name + " (" +
                        std::strerror(errno) + ")");
    }
    return true;
}

} // namespace keswold
