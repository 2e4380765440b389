// A file written beside its target and put in the target's place in one step,
// so that the target is only ever the old file or the whole new one. What is
// written is readable by its owner only from the moment the file exists, on
// every file system. A device or a pipe is written in place instead. No Qt,
// so that keswold-cli can use it too. Linux and other POSIX systems.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace keswold {

// Writes all of `size` bytes to an open descriptor, going on after a signal;
// returns 0, or the system's error number for the first failed write.
int writeAll(int fd, const char* data, std::size_t size);

class ReplacingFile {
  public:
    // `target` is followed through symbolic links, so a link keeps pointing
    // at the file it names and that file is the one replaced. A device or a
    // pipe (/dev/null, /dev/stdout) is opened and written where it is: renaming
    // over it would put a plain file in its place.
    explicit ReplacingFile(std::string target);
    // Without commit(), what was written goes and the target stays as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Each step returns false on failure and leaves the reason in error();
    // after a failure the file is discarded and nothing more is done.
    bool open();
    bool write(const char* data, std::size_t size);
    // Gives a replaced file's permissions to the new one (a new target stays
    // 0600), makes the bytes durable, then renames the file over the target.
    bool commit();

    // The system's reason for the last failure.
    const std::string& error() const { return error_; }

  private:
    bool fail(int error);
    bool fail(std::string reason);
    void discard();
    bool openInPlace();
    bool openNamed();
    bool giveName();

    std::string target_;
    std::string error_;
    // The name the file has while it is written; empty while it has none.
    std::string temporary_;
    std::optional<mode_t> keptMode_;
    int fd_ = -1;
    // Writing straight into a device or a pipe: nothing to make durable or rename.
    bool inPlace_ = false;
};

} // namespace keswold
