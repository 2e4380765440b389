// SPDX-License-Identifier: GPL-3.0-or-later

// Several files replaced together: every one of them, or none. Each is
// written beside its target as ReplacingFile writes it; at the end all are
// made durable first, then named beside their targets and put in place one
// after another, and a failure on the way puts the old files back. A kill
// (SIGKILL, a power cut) meanwhile leaves part-files whose names tell what
// each holds (part_files.h); leftOvers() reads them.
#pragma once

#include "files/replacing_file.h"

#include <csignal>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace keswold {

class ReplacingSet {
  public:
    ReplacingSet();
    // Without commit(), what was written goes and every target stays as it was.
    ~ReplacingSet();
    ReplacingSet(const ReplacingSet&) = delete;
    ReplacingSet& operator=(const ReplacingSet&) = delete;

    // A target to replace; its number, for file().
    std::size_t add(std::string target);
    ReplacingFile& file(std::size_t number) { return files_[number]; }

    // Opens every file. A signal that ends the program while the files are
    // written leaves the targets as they were and nothing of the new files.
    bool open();
    // Once open: a sentence for each part-file an earlier run left in the
    // targets' folders, saying what it holds (part_files.h).
    std::vector<std::string> leftOvers() const;
    // The order to write the files in: those that can be taken back first, a
    // device, a pipe or a held descriptor (/dev/stdout) last, as what is
    // written there is out for good.
    std::vector<std::size_t> writingOrder() const;
    // Makes every file that can be taken back durable beside its target;
    // call it before writing those that cannot. commit() does it otherwise.
    bool stage();
    // Puts every file in place, or none. Written in place, a device or a pipe
    // keeps what it was sent either way. The signals sent to end the program
    // wait meanwhile: one that came before the first file is put in place
    // keeps the old files. The files are done with afterwards, and a signal
    // held meanwhile acts now.
    bool commit();

    // "<target>: <the system's reason>" for the first failure.
    const std::string& error() const { return error_; }

  private:
    bool fail(std::size_t number, const std::string& reason);
    bool interrupted();
    bool putInPlace();
    void release();

    std::string run_;
    std::vector<std::string> targets_;
    std::deque<ReplacingFile> files_; // not movable; a deque keeps them in place
    std::string error_;
    bool staged_ = false;
    bool holding_ = false; // the signals are held off
    sigset_t before_{};
};

} // namespace keswold
