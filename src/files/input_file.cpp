// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/input_file.h"

#include "files/held_descriptor.h"
#include "files/path_walk.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keswold {
namespace {

int failed(std::string& error, std::string reason) {
    error = std::move(reason);
    return -1;
}

} // namespace

int openInput(const std::string& path, std::string& error) {
    if (path == "-") {
        const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        return fd >= 0 ? fd : failed(error, std::strerror(errno));
    }
    WalkedPath walked;
    // A path the walk cannot follow is left to the system, which says why
    // (or reads a descriptor's file that has no name any more, /dev/stdin
    // from a here-document).
    const bool judged = walked.walk(path) && walked.found() >= 0 && walked.folder() >= 0;
    if (!walked.refusal().empty())
        return failed(error, walked.refusal());
    if (judged) {
        struct stat folder {};
        if (fstat(walked.folder(), &folder) != 0)
            return failed(error, std::strerror(errno));
        if (plantedInSharedFolder(folder, walked.info()))
            return failed(error, std::string("Refused: a ") +
                                     (S_ISFIFO(walked.info().st_mode) ? "pipe" : "file") +
                                     " in a shared folder (sticky, others may write there) "
                                     "that belongs to another user, who could have put "
                                     "anything in it");
        // What was judged is what is read, whatever has since been put under
        // its name.
        const int fd = ::open(descriptorPath(walked.found()).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) // ENOENT: no /proc
            return fd >= 0 ? fd : failed(error, std::strerror(errno));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(error, std::strerror(errno));
    struct stat opened {};
    if (judged && (fstat(fd, &opened) != 0 || opened.st_dev != walked.info().st_dev ||
                   opened.st_ino != walked.info().st_ino)) {
        close(fd);
        return failed(error, "The file was changed while it was being opened");
    }
    return fd;
}

} // namespace keswold
