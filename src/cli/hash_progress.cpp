// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/hash_progress.h"

#include <cstdio>
#include <string>

#include <unistd.h>

namespace keswold::cli {
namespace {

std::string timeText(double seconds) {
    const long whole = static_cast<long>(seconds + 0.5);
    if (whole < 60)
        return std::to_string(whole) + " s";
    if (whole < 3600)
        return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
}

} // namespace

// The line is drawn only when stderr is a terminal. Timing starts at construction, so the estimate
// counts from here.
HashProgress::HashProgress(std::size_t total)
    : total_(total), shown_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

HashProgress::~HashProgress() {
    if (drawn_) {
        // A carriage return goes back to the line's start, and ESC [K erases it.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void HashProgress::operator()(std::size_t done) {
    // Once done reaches total_, nothing is drawn; the destructor removes the last line.
    if (!shown_ || done >= total_)
        return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string line =
        "\rkeswold-cli: hashing " + std::to_string(done) + " of " + std::to_string(total_);
    // The time left is the average so far multiplied by the passwords remaining. With 10 of 100
    // done in 20 s, that is 2 s × 90 = 180 s, shown as "3 min 0 s". At zero done it is skipped,
    // since it would divide by zero.
    if (done > 0)
        line += ", " +
                timeText(elapsed / static_cast<double>(done) * static_cast<double>(total_ - done)) +
                " left";
    // Erasing to the end of the line removes what remains of an earlier, longer line.
    line += "\033[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

} // namespace keswold::cli
