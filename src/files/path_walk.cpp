// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/path_walk.h"

#include <cerrno>
#include <deque>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace keswold {
namespace {

// As the system allows: more links than this in one path is a loop.
constexpr int kMostLinks = 40;

// Empty parts from doubled, leading or trailing slashes are dropped: "a//b/" gives "a" and "b".
// The parts go in front of whatever is already queued, so a link's text is walked before the names
// that followed the link.
void split(const std::string& path, std::deque<std::string>& into) {
    std::deque<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > at)
            parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    into.insert(into.begin(), parts.begin(), parts.end());
}

bool isShared(const struct stat& dir) {
    return (dir.st_mode & S_ISVTX) != 0;
}

// The system's rule for a link in a sticky folder that everyone may write.
bool linkRefused(const struct stat& dir, const struct stat& link) {
    return isShared(dir) && (dir.st_mode & S_IWOTH) != 0 && link.st_uid != geteuid() &&
           link.st_uid != dir.st_uid;
}

bool inProc(int dir) {
    struct statfs info {};
    return fstatfs(dir, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// With an empty name, readlinkat reads the link that the O_PATH descriptor itself holds. A result
// that fills the whole buffer may be cut short, so it is returned as empty, which the walk treats
// as a failure.
std::string linkText(int link) {
    char buffer[4096];
    const ssize_t n = readlinkat(link, "", buffer, sizeof buffer);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

// The number a name in a /proc/.../fd folder stands for, or -1.
int descriptorNumber(const std::string& name) {
    // At most nine digits keeps stoi below 2^31, so it cannot overflow an int.
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(name);
}

void closeIfOpen(int& fd) {
    if (fd >= 0)
        close(fd);
    // Reset to -1 so that a later closeIfOpen, as in the destructor, never closes the same number
    // twice.
    fd = -1;
}

} // namespace

bool plantedInSharedFolder(const struct stat& dir, const struct stat& file) {
    // This counts a folder its group may write as well, where linkRefused needs others to be able
    // to write it.
    return isShared(dir) && (dir.st_mode & (S_IWOTH | S_IWGRP)) != 0 && file.st_uid != geteuid() &&
           file.st_uid != dir.st_uid && (S_ISFIFO(file.st_mode) || S_ISREG(file.st_mode));
}

std::string sharedFolderRefusal(const struct stat& dir, const struct stat& file) {
    if (!plantedInSharedFolder(dir, file))
        return {};
    if (S_ISFIFO(file.st_mode))
        return "Refused: a pipe in a shared folder (sticky, others may write there) that "
               "belongs to another user, who could read whatever is written into it";
    return "Refused: a file in a shared folder (sticky, others may write there) that "
           "belongs to another user, who could read what is saved in its place";
}

WalkedPath::~WalkedPath() {
    closeIfOpen(folder_);
    closeIfOpen(found_);
}

bool WalkedPath::fail(int error) {
    error_ = error;
    return false;
}

bool WalkedPath::refuse(std::string reason) {
    refusal_ = std::move(reason);
    return false;
}

// `at` is always the open folder that the next name is looked up in, and it is closed whenever it
// is replaced. A link's text goes to the front of `parts`, so the walk continues through it
// without recursion.
bool WalkedPath::walk(const std::string& path) {
    std::deque<std::string> parts;
    split(path, parts);
    int at = ::open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return fail(errno);
    // The path a link in /proc leads to, once read, must still lead to the
    // same object.
    bool expecting = false;
    struct stat expected {};
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        // A final "." or ".." leaves no name that a file could be written under.
        if (last && (part == "." || part == "..")) {
            close(at);
            return fail(EISDIR);
        }
        if (part == ".")
            continue;
        // O_NOFOLLOW opens a link as itself, so the shared-folder rule can be checked before the
        // link is followed.
        int next = openat(at, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int error = errno;
            // A missing last name is where a new file will go, unless the walk is retracing a
            // /proc link whose object must be found again.
            if (error == ENOENT && last && !expecting) { // a new file
                folder_ = at;
                name_ = part;
                return true;
            }
            close(at);
            return fail(error);
        }
        struct stat info {};
        if (fstat(next, &info) != 0) {
            const int error = errno;
            close(next);
            close(at);
            return fail(error);
        }
        if (!S_ISLNK(info.st_mode)) {
            if (last) {
                folder_ = at;
                name_ = part;
                found_ = next;
                info_ = info;
                break;
            }
            close(at);
            at = next;
            continue;
        }

        struct stat dir {};
        // One count covers every link in the whole walk. The 41st link fails with ELOOP.
        if (++links > kMostLinks || fstat(at, &dir) != 0) {
            const int error = links > kMostLinks ? ELOOP : errno;
            close(next);
            close(at);
            return fail(error);
        }
        if (linkRefused(dir, info)) {
            close(next);
            close(at);
            return refuse("Permission denied (a link in a shared folder, sticky and open to "
                          "everyone, that belongs to another user is not followed)");
        }
        const std::string text = linkText(next);
        close(next);
        if (inProc(at)) {
            // A descriptor's or a process's name: only the system can follow
            // it, to the object itself.
            next = openat(at, part.c_str(), O_PATH | O_CLOEXEC);
            if (next < 0 || fstat(next, &info) != 0) {
                const int error = errno;
                closeIfOpen(next);
                close(at);
                return fail(error);
            }
            close(at);
            if (!last) {
                at = next;
                continue;
            }
            descriptor_ = descriptorNumber(part);
            // For example, /proc/self/fd/3 holding "/home/u/a.txt" restarts from "/" to walk home,
            // u and a.txt, and the device and inode found there must match. Other text, such as
            // "pipe:[12]", keeps the object with no folder.
            if (S_ISREG(info.st_mode) && text.starts_with('/') && !expecting) {
                // A file has a folder to be replaced in: go there by name.
                close(next);
                expecting = true;
                expected = info;
                at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (at < 0)
                    return fail(errno);
                split(text, parts);
                continue;
            }
            found_ = next;
            info_ = info;
            return true;
        }
        if (text.empty()) {
            close(at);
            return fail(errno ? errno : EINVAL);
        }
        // Absolute text restarts at the root. Relative text resolves in the folder that held the
        // link.
        if (text.starts_with('/')) {
            close(at);
            at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (at < 0)
                return fail(errno);
        }
        split(text, parts);
        if (parts.empty()) { // a link to "/"
            close(at);
            return fail(EISDIR);
        }
    }
    // This is reached with nothing found only when every name was skipped, as for the path "/".
    if (found_ < 0) { // every name was "." or empty
        close(at);
        return fail(EISDIR);
    }
    // The object reached by name is no longer the one the /proc link showed, so the file is
    // treated as missing.
    if (expecting && (info_.st_dev != expected.st_dev || info_.st_ino != expected.st_ino))
        return fail(ENOENT);
    return true;
}

} // namespace keswold
