// SPDX-License-Identifier: GPL-3.0-or-later

// The QR symbols of a batch's passwords, made in batch order on a thread of
// their own a few slips ahead of the drawing, so that both cores work.
#pragma once

#include "slips/slip_libraries.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace keswold::slips {

struct QrSymbol {
    int width = 0;                   // modules a side; 0: no symbol, the password is not ASCII
    std::vector<unsigned char> dark; // width * width, row by row: 1 for a dark module
    std::string error;
};

class QrQueue {
  public:
    QrQueue(QrencodeLibrary& qrencode, const std::vector<std::string>& passwords);
    ~QrQueue();
    QrQueue(const QrQueue&) = delete;
    QrQueue& operator=(const QrQueue&) = delete;

    // The symbol of the next password, waiting for it if need be.
    QrSymbol next();

  private:
    void make();
    QrSymbol symbolOf(const std::string& password);

    QrencodeLibrary& qrencode_;
    const std::vector<std::string>& passwords_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QrSymbol> ready_;
    bool stopping_ = false;
    std::thread maker_;
};

} // namespace keswold::slips
