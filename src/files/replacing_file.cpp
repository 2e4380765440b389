#include "files/replacing_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keswold {
namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at, which need not exist yet; the
// path itself when it is no link, or when the chain is too long to be real.
std::string followLinks(const std::string& path) {
    std::string at = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return at;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        const ssize_t n = readlink(at.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return at;
        std::string next(target.data(), static_cast<std::size_t>(n));
        at = next.front() == '/' ? next : folderOf(at) + "/" + next;
    }
    return path;
}

// Six letters the next name cannot be guessed from.
std::string randomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        arc4random_buf(bytes, sizeof bytes);
    std::string suffix;
    for (unsigned char b : bytes)
        suffix += kLetters[b % (sizeof kLetters - 1)];
    return suffix;
}

} // namespace

int writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

ReplacingFile::ReplacingFile(std::string target) : target_(followLinks(target)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::fail(int error) {
    return fail(std::strerror(error));
}

bool ReplacingFile::fail(std::string reason) {
    error_ = std::move(reason);
    discard();
    return false;
}

void ReplacingFile::discard() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    temporary_.clear();
}

bool ReplacingFile::open() {
    struct stat info {};
    if (stat(target_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return fail(EISDIR);
        if (!S_ISREG(info.st_mode))
            return openInPlace();
        // Replacing needs only the folder's permission; a file its owner made
        // read-only is refused all the same, as writing to it would be.
        if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
            return fail("The existing file is not writable (" + std::string(std::strerror(errno)) +
                        ")");
        keptMode_ = info.st_mode & 0777;
    } else if (errno != ENOENT) {
        return fail(errno);
    }

    // A file with no name cannot be opened by anyone else at all, and a crash
    // leaves nothing behind. File systems without it (NFS, SMB, some FUSE
    // mounts) get a named file instead, created 0600 in the same step.
    fd_ = ::open(folderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    return fd_ >= 0 || openNamed();
}

bool ReplacingFile::openInPlace() {
    // Without O_NONBLOCK, opening a pipe that nobody reads would wait for a
    // reader for ever; with it, that is an error the user is told at once.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        return errno == ENXIO ? fail("Nothing is reading from the pipe") : fail(errno);
    // The writes themselves wait for a slow reader as usual.
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    inPlace_ = true;
    return true;
}

bool ReplacingFile::openNamed() {
    std::string name = target_ + ".XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        return fail(errno);
    temporary_ = name;
    // mkostemp already makes it 0600 whatever the umask; this is for systems
    // where an older C library might not.
    if (fchmod(fd_, 0600) != 0)
        return fail(errno);
    return true;
}

bool ReplacingFile::write(const char* data, std::size_t size) {
    if (fd_ < 0)
        return false;
    const int error = writeAll(fd_, data, size);
    return error == 0 || fail(error);
}

// The file without a name gets one beside the target, for the rename.
bool ReplacingFile::giveName() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = target_ + "." + randomSuffix();
        int done = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (done != 0 && errno == ENOENT) // no /proc; this needs privilege
            done = linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (done == 0) {
            temporary_ = name;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool ReplacingFile::commit() {
    if (fd_ < 0)
        return false;
    if (inPlace_) {
        const int closed = close(fd_);
        fd_ = -1;
        return closed == 0 || errno == EINTR || fail(errno);
    }
    if (keptMode_ && fchmod(fd_, *keptMode_) != 0)
        return fail(errno);
    if (fsync(fd_) != 0)
        return fail(errno);
    if (temporary_.empty() && !giveName())
        return false;
    // Some file systems (NFS) report a failed write only when it is closed.
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR)
        return fail(errno);
    if (rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(errno);
    temporary_.clear();
    return true;
}

} // namespace keswold
