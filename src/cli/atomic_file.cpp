#include "cli/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keswold::cli {
namespace {

std::string reason(int error) {
    return std::strerror(error);
}

// The file a path finally names, following symbolic links (as the window's
// save does), so that a link stays a link and its target gets the content.
bool resolveLinks(std::string& path, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true; // a missing file is made where the path points
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) {
            error = errno;
            return false;
        }
        std::string next(target, static_cast<std::size_t>(n));
        if (!next.empty() && next.front() != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos)
                next = path.substr(0, slash + 1) + next;
        }
        path = std::move(next);
    }
    error = ELOOP;
    return false;
}

std::string writeDirectly(const std::string& target,
                          const std::function<std::string(int fd)>& write) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return reason(errno);
    std::string failure = write(fd);
    if (close(fd) != 0 && failure.empty())
        failure = reason(errno);
    return failure;
}

} // namespace

std::string writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return reason(errno);
        if (n == 0)
            return reason(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::string writeFileAtomically(const std::string& path,
                                const std::function<std::string(int fd)>& write) {
    std::string target = path;
    int error = 0;
    if (!resolveLinks(target, error))
        return reason(error);

    struct stat existing;
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return reason(EISDIR);
    // A device or a pipe (-o /dev/null, -o /dev/stdout) cannot be replaced by
    // a file, and renaming over it would put a plain file in its place.
    if (exists && !S_ISREG(existing.st_mode))
        return writeDirectly(target, write);

    // mkstemp makes the file with mode 0600, so the passwords are never
    // readable by others, not even for a moment.
    std::string scratch = target + ".XXXXXX";
    const int fd = mkostemp(scratch.data(), O_CLOEXEC);
    if (fd < 0)
        return reason(errno);

    std::string failure;
    if (exists && fchmod(fd, existing.st_mode & 07777) != 0)
        failure = reason(errno);
    if (failure.empty())
        failure = write(fd);
    // Flushed before the rename, so that a crash leaves the old file or the
    // new one, never an empty one.
    if (failure.empty() && fdatasync(fd) != 0)
        failure = reason(errno);
    if (close(fd) != 0 && failure.empty())
        failure = reason(errno);
    if (failure.empty() && rename(scratch.c_str(), target.c_str()) != 0)
        failure = reason(errno);
    if (!failure.empty())
        unlink(scratch.c_str());
    return failure;
}

} // namespace keswold::cli
