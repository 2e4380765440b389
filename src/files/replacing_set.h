// SPDX-License-Identifier: GPL-3.0-or-later

// Several files replaced together: every one of them, or none. Each is
// written beside its target as ReplacingFile writes it; at the end all are
// made durable first and then put in place one after another, and a failure
// on the way puts the old files back.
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
    ReplacingSet() = default;
    // Without commit(), what was written goes and every target stays as it was.
    ~ReplacingSet();
    ReplacingSet(const ReplacingSet&) = delete;
    ReplacingSet& operator=(const ReplacingSet&) = delete;

    // A target to replace; its number, for file().
    std::size_t add(std::string target);
    ReplacingFile& file(std::size_t number) { return files_[number]; }

    // Opens every file. From here until commit() ends (or the set is gone),
    // the signals sent to end the program wait: one that comes meanwhile makes commit()
    // keep the old files, and then acts as usual.
    bool open();
    // The order to write the files in: those that can be taken back first, a
    // device, a pipe or a held descriptor (/dev/stdout) last, as what is
    // written there is out for good.
    std::vector<std::size_t> writingOrder() const;
    // Makes every file that can be taken back durable beside its target;
    // call it before writing those that cannot. commit() does it otherwise.
    bool stage();
    // Puts every file in place, or none. Written in place, a device or a pipe
    // keeps what it was sent either way. The files are done with afterwards,
    // and a signal held meanwhile acts now.
    bool commit();

    // "<target>: <the system's reason>" for the first failure.
    const std::string& error() const { return error_; }

  private:
    bool fail(std::size_t number, const std::string& reason);
    bool interrupted();
    bool putInPlace();
    void release();

    std::vector<std::string> targets_;
    std::deque<ReplacingFile> files_; // not movable; a deque keeps them in place
    std::string error_;
    bool staged_ = false;
    bool holding_ = false; // the signals are held off
    sigset_t before_{};
};

} // namespace keswold
