// SPDX-License-Identifier: GPL-3.0-or-later

// A file written beside its target and put in the target's place in one step,
// so that the target is only ever the old file or the whole new one. What is
// written is readable by its owner only from the moment the file exists, on
// every file system. A device or a pipe is written in place instead, and a
// descriptor the program holds (/dev/stdout) where it stands. In a shared
// folder (sticky, others may write) a link, a pipe or a file of another user's
// is refused, on every machine. No Qt, so that keswold-cli can use it too.
// Linux.
#pragma once

#include "files/kept_attributes.h"
#include "files/path_walk.h"

#include <cstddef>
#include <string>
#include <vector>

namespace keswold {

// Writes all of `size` bytes to an open descriptor, going on after a signal;
// returns 0, or the system's error number for the first failed write.
int writeAll(int fd, const char* data, std::size_t size);

class ReplacingFile {
  public:
    // `target`'s links are followed as the system would for a shell's `>`,
    // and the file reached is the one replaced; the system's rules for shared
    // folders apply to the links and to what they reach, whatever the
    // machine's settings. A device or a pipe is opened and written where it
    // is: renaming over it would put a plain file in its place. /dev/fd/N,
    // /proc/self/fd/N and any name that opens what descriptor 0, 1 or 2 holds
    // (/dev/stdout, /dev//stdout, /proc/thread-self/fd/1) are written
    // through the descriptor already held, at its offset.
    // `run`: the letters the part-files of one run share (part_files.h);
    // new ones where empty.
    explicit ReplacingFile(std::string target, std::string run = {});
    // Without commit(), what was written goes and the target stays as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Each step returns false on failure and leaves the reason in error();
    // after a failure the file is discarded and nothing more is done.
    bool open();
    bool write(const char* data, std::size_t size);
    // Hands the old file's owner, group, mode and attributes on as far as
    // that is safe (a new target stays 0600), makes the bytes durable,
    // renames the file over the target and makes the rename durable.
    bool commit();

    // Once open: the folder the file is written in, or -1 (in place).
    int folder() const { return folder_; }
    // Once open: a sentence for each part-file an earlier run left in that
    // folder, saying what it holds (part_files.h).
    std::vector<std::string> leftOvers() const;
    // The system's reason for the last failure.
    const std::string& error() const { return error_; }
    // Once open: whether what is written goes to a terminal.
    bool isTerminal() const;

    // commit() in steps that can be taken back, for files replaced together
    // (ReplacingSet). Written in place (a device, a pipe, a held descriptor):
    // what was written is out already and cannot be taken back.
    bool inPlace() const { return inPlace_; }
    // The attributes handed on and the bytes durable; a file written
    // beside its target still has no name (where the file system allows).
    bool stage();
    // After stage(): the file named beside the target as complete
    // (part_files.h) and closed. The caller holds off the signals that end
    // the program from here until the file is in place or gone.
    bool nameBeside();
    // Names the staged file beside the target where it has no name yet, puts
    // it in the target's place and keeps the old one under the part-file's
    // name until finish() or takeBack().
    bool place();
    // After place(): the old file back in its place, or the new one removed
    // where there was none.
    bool takeBack();
    // After place(): the old file gone for good and the folder durable.
    bool finish();

  private:
    bool fail(int error);
    bool fail(std::string reason);
    void discard();
    bool openFound(const WalkedPath& walked);
    bool openHeld(int held);
    bool openInPlace(int found, const struct stat& judged);
    bool openFolder(int walked);
    bool createFile();
    bool openNamed();
    bool giveName();
    void rename(std::string name);
    void disarm();
    void forget();
    bool folderRefused();

    std::string target_;
    std::string run_;
    std::string error_;
    // The folder the replaced file is in, its name there, and the name the
    // new file has there while it is written (empty while it has none).
    int folder_ = -1;
    std::string name_;
    std::string temporary_;
    bool armed_ = false; // an interrupt removes `temporary_`
    KeptAttributes kept_;
    int fd_ = -1;
    // Writing straight into a device, a pipe or a held descriptor: nothing to
    // make durable or rename.
    bool inPlace_ = false;
    bool sizeSignalHeld_ = false; // SIGXFSZ ignored while this file is written
    // place() moved the old file to `temporary_`.
    bool holdsOld_ = false;
    bool staged_ = false;
    unsigned long long inode_ = 0; // the new file's, once named
};

} // namespace keswold
