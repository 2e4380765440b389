// SPDX-License-Identifier: GPL-3.0-or-later

// Progress of a long hashing run on one line of standard error that rewrites
// itself: done of total and the time left. Only on a terminal.
#pragma once

#include <chrono>
#include <cstddef>

namespace keswold::cli {

class HashProgress {
  public:
    explicit HashProgress(std::size_t total);
    // Clears the line, so what follows starts on a clean one.
    ~HashProgress();
    HashProgress(const HashProgress&) = delete;
    HashProgress& operator=(const HashProgress&) = delete;

    void operator()(std::size_t done);

  private:
    std::size_t total_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
};

} // namespace keswold::cli
