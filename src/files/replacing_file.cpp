// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/replacing_file.h"

#include "files/file_size_signal.h"
#include "files/held_descriptor.h"
#include "files/part_files.h"
#include "files/path_walk.h"
#include "files/remove_on_interrupt.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <stdio.h> // renameat2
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

// Where a descriptor leads, as the system resolved it; empty when unknown.
std::string pathOf(int fd) {
    char buffer[4096];
    const ssize_t n = readlink(descriptorPath(fd).c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer || buffer[0] != '/')
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

// A random number for the name of a file still being written.
unsigned long long randomNumber() {
    unsigned long long number = 0;
    if (getrandom(&number, sizeof number, 0) != static_cast<ssize_t>(sizeof number))
        arc4random_buf(&number, sizeof number);
    return number;
}

bool sameObject(const struct stat& a, const struct stat& b) {
    if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev)
        return true; // one device under two names
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The standard descriptor (output first) open for writing on the object
// `info` describes, or -1: a name for it is written through it.
int standardDescriptorFor(const struct stat& info) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        struct stat held {};
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &held) == 0 &&
            sameObject(held, info))
            return fd;
    }
    return -1;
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

ReplacingFile::ReplacingFile(std::string target, std::string run)
    : target_(std::move(target)), run_(run.empty() ? newRunLetters() : std::move(run)) {}

ReplacingFile::~ReplacingFile() {
    discard();
    if (folder_ >= 0)
        close(folder_);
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
        unlinkat(folder_, temporary_.c_str(), 0);
    disarm();
    temporary_.clear();
    if (sizeSignalHeld_)
        releaseFileSizeSignal();
    sizeSignalHeld_ = false;
}

bool ReplacingFile::open() {
    holdFileSizeSignal();
    sizeSignalHeld_ = true;
    if (const auto held = heldDescriptor(target_))
        return openHeld(*held);
    if (target_.empty())
        return fail(ENOENT);
    if (target_.back() == '/')
        return fail(EISDIR);

    // Links and all, as the system would resolve the path, with its rules for
    // shared folders applied here whatever the machine's settings.
    WalkedPath walked;
    if (!walked.walk(target_))
        return walked.refusal().empty() ? fail(walked.error()) : fail(walked.refusal());
    if (walked.found() < 0) { // a new file
        name_ = walked.name();
        return openFolder(walked.folder()) && createFile();
    }
    return openFound(walked) && (inPlace_ || createFile());
}

// What the target led to, judged on the object found, never on its name
// again: a name for a standard descriptor is written through it, a regular
// file is checked and read for what it hands on, anything else is written in
// place.
bool ReplacingFile::openFound(const WalkedPath& walked) {
    const struct stat& info = walked.info();
    if (const int held = standardDescriptorFor(info); held >= 0)
        return openHeld(held);
    // Another spelling of /dev/fd/N for a descriptor this program holds.
    struct stat held {};
    if (walked.descriptor() >= 0 && fstat(walked.descriptor(), &held) == 0 &&
        sameObject(held, info))
        return openHeld(walked.descriptor());
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);
    if (walked.folder() >= 0) {
        struct stat folder {};
        if (fstat(walked.folder(), &folder) != 0)
            return fail(errno);
        if (const std::string refusal = sharedFolderRefusal(folder, info); !refusal.empty())
            return fail(refusal);
    }
    if (!S_ISREG(info.st_mode))
        return openInPlace(walked.found(), info);
    if (walked.folder() < 0) // cannot happen: a file is always found in its folder
        return fail(ENOENT);
    name_ = walked.name();
    if (!openFolder(walked.folder()))
        return false;
    // Replacing needs only the folder's permission; a file its owner made
    // read-only is refused all the same, as writing to it would be.
    if (faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0)
        return fail("The existing file is not writable (" + std::string(std::strerror(errno)) +
                    ")");
    if (info.st_nlink > 1)
        return fail("The file has " + std::to_string(info.st_nlink - 1) +
                    " other name(s) (hard links), which would keep the old contents");
    return kept_.read(walked.found(), info) || fail(kept_.error());
}

bool ReplacingFile::openFolder(int walked) {
    folder_ = openat(walked, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder_ >= 0 || fail(errno);
}

bool ReplacingFile::createFile() {
    // A file with no name cannot be opened by anyone else at all, and a crash
    // leaves nothing behind. File systems without it (NFS, SMB, some FUSE
    // mounts) get a named file instead, created 0600 in the same step.
    fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0 && !openNamed())
        return false;
    return kept_.prepare(fd_) || fail(kept_.error());
}

bool ReplacingFile::openHeld(int held) {
    fd_ = fcntl(held, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0)
        return fail(errno);
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return fail(flags < 0 ? errno : EBADF);
    inPlace_ = true;
    return true;
}

bool ReplacingFile::openInPlace(int found, const struct stat& judged) {
    // Opened through the descriptor of what was judged, which reaches that
    // same object whatever has since been put under its name. Without
    // O_NONBLOCK, opening a pipe that nobody reads would wait for a reader for
    // ever; with it, that is an error the user is told at once.
    fd_ = ::open(descriptorPath(found).c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0 && errno == ENOENT)
        return fail("Cannot reopen the pipe or device safely (/proc is not mounted)");
    if (fd_ < 0)
        return errno == ENXIO ? fail("Nothing is reading from the pipe") : fail(errno);
    struct stat opened {};
    if (fstat(fd_, &opened) != 0)
        return fail(errno);
    if (!sameObject(opened, judged) || S_ISREG(opened.st_mode))
        return fail("The file was changed while it was being saved");
    // The writes themselves wait for a slow reader as usual.
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    inPlace_ = true;
    return true;
}

void ReplacingFile::rename(std::string name) {
    disarm();
    temporary_ = std::move(name);
    armed_ = armRemoveOnInterrupt(folder_, temporary_);
}

// The file under `temporary_` took the target's name, or is the old one put
// back: nothing there to remove any more.
void ReplacingFile::forget() {
    disarm();
    temporary_.clear();
}

void ReplacingFile::disarm() {
    if (armed_)
        disarmRemoveOnInterrupt(folder_, temporary_);
    armed_ = false;
}

bool ReplacingFile::openNamed() {
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = partFileName(run_, 'w', randomNumber(), name_);
        fd_ = openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0600);
        if (fd_ >= 0) {
            rename(std::move(name));
            // 0600 whatever the umask.
            return fchmod(fd_, 0600) == 0 || fail(errno);
        }
        if (errno != EEXIST)
            return folderRefused();
    }
    return fail(EEXIST);
}

// Why the folder refused a new name; the folder is named, as the file is not
// the one at fault.
bool ReplacingFile::folderRefused() {
    const int error = errno;
    if (error != EACCES && error != ENOENT)
        return fail(error);
    std::string folder = pathOf(folder_);
    if (folder.empty())
        folder = folderOf(target_);
    // The folder is held open, so it is there: ENOENT for a new name is a
    // file system that makes no files (/proc, /sys), not a missing one.
    if (error == ENOENT)
        return fail("The file cannot be written (the folder " + folder + " takes no new files)");
    return fail(std::string(std::strerror(error)) + " (cannot make a file in the folder " + folder +
                ")");
}

std::vector<std::string> ReplacingFile::leftOvers() const {
    if (folder_ < 0)
        return {};
    const std::size_t slash = target_.rfind('/');
    return describePartFiles(folder_,
                             slash == std::string::npos ? "" : target_.substr(0, slash + 1));
}

bool ReplacingFile::isTerminal() const {
    return inPlace_ && fd_ >= 0 && isatty(fd_);
}

bool ReplacingFile::write(const char* data, std::size_t size) {
    if (fd_ < 0)
        return false;
    const int error = writeAll(fd_, data, size);
    return error == 0 || fail(error);
}

// The complete file gets the name that says so beside the target, for the
// rename: linked where it had none, renamed from the name it was written
// under otherwise. The name is armed before it exists, so that no moment
// of the step leaves it behind.
bool ReplacingFile::giveName() {
    struct stat info {};
    if (fstat(fd_, &info) != 0)
        return fail(errno);
    inode_ = info.st_ino;
    std::string name = partFileName(run_, 'n', inode_, name_);
    const bool armedNew = armRemoveOnInterrupt(folder_, name);
    int done = 0;
    if (!temporary_.empty()) {
        done = renameat(folder_, temporary_.c_str(), folder_, name.c_str());
    } else {
        done =
            linkat(AT_FDCWD, descriptorPath(fd_).c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
        if (done != 0 && errno == ENOENT) // no /proc; this needs privilege
            done = linkat(fd_, "", folder_, name.c_str(), AT_EMPTY_PATH);
    }
    if (done != 0) {
        const int error = errno;
        if (armedNew)
            disarmRemoveOnInterrupt(folder_, name);
        return fail(error);
    }
    disarm();
    temporary_ = std::move(name);
    armed_ = armedNew;
    return true;
}

bool ReplacingFile::nameBeside() {
    if (inPlace_)
        return true;
    if (fd_ < 0) // named already, or discarded after a failure
        return !temporary_.empty();
    if (!stage() || !giveName())
        return false;
    // Some file systems (NFS) report a failed write only when it is closed.
    const int closed = close(fd_);
    fd_ = -1;
    return closed == 0 || errno == EINTR || fail(errno);
}

bool ReplacingFile::commit() {
    if (!stage())
        return false;
    if (inPlace_) {
        discard();
        return true;
    }
    if (!nameBeside())
        return false;
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
        return fail(errno);
    forget();
    discard();
    // The rename itself lasts only once the folder is on disk. A file system
    // that cannot sync a folder says so with EINVAL; there is nothing more to do.
    if (fsync(folder_) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno);
    return true;
}

bool ReplacingFile::stage() {
    if (fd_ < 0)
        return false;
    if (inPlace_) {
        const int closed = close(fd_);
        fd_ = -1;
        return closed == 0 || errno == EINTR || fail(errno);
    }
    if (staged_)
        return true;
    if (!kept_.apply(fd_))
        return fail(kept_.error());
    if (fsync(fd_) != 0)
        return fail(errno);
    staged_ = true;
    return true;
}

bool ReplacingFile::place() {
    if (inPlace_)
        return true;
    if (fd_ >= 0 && !nameBeside())
        return false;
    if (temporary_.empty())
        return false;
    // The two names trade files in one step, so the old one is still there
    // to be put back.
    if (renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) == 0) {
        holdsOld_ = true;
        return true;
    }
    if (errno == ENOENT) { // there was no old file
        // Where the file system takes no flags (NFS), a plain rename.
        if (renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE) != 0 &&
            (errno != EINVAL || renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0))
            return fail(errno);
        forget();
        return true;
    }
    if (errno != EINVAL)
        return fail(errno);
    // A file system that cannot trade names (NFS): the old file keeps a
    // second name while the new one takes its place.
    std::string kept = partFileName(run_, 'o', inode_, name_);
    if (linkat(folder_, name_.c_str(), folder_, kept.c_str(), 0) != 0)
        return fail(errno);
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        const int error = errno;
        unlinkat(folder_, kept.c_str(), 0);
        return fail(error);
    }
    rename(std::move(kept));
    holdsOld_ = true;
    return true;
}

bool ReplacingFile::takeBack() {
    if (inPlace_)
        return false;
    bool back = true;
    if (holdsOld_ && renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        // The old file is kept whole under the staged name, and told.
        error_ =
            std::string(std::strerror(errno)) + " (the old file is kept as " + temporary_ + ")";
        back = false;
    } else if (!holdsOld_ && unlinkat(folder_, name_.c_str(), 0) != 0) {
        error_ = std::strerror(errno);
        back = false;
    }
    if (holdsOld_)
        forget();
    holdsOld_ = false;
    discard();
    fsync(folder_);
    return back;
}

bool ReplacingFile::finish() {
    if (inPlace_)
        return true;
    holdsOld_ = false;
    discard(); // removes the old file under its staged name
    if (fsync(folder_) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno);
    return true;
}

} // namespace keswold
