// SPDX-License-Identifier: GPL-3.0-or-later

#include "slips/qr_queue.h"

#include "slips/slip_text.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>

namespace keswold::slips {

namespace {

// Enough to keep the drawing from waiting, few enough to hold little of the
// batch at once.
constexpr std::size_t kAhead = 32;

} // namespace

// The maker thread starts here and runs make() at once, which is why maker_ is declared last,
// after everything it uses. passwords_ is a reference, so the vector must outlive the queue.
QrQueue::QrQueue(QrencodeLibrary& qrencode, const std::vector<std::string>& passwords)
    : qrencode_(qrencode), passwords_(passwords), maker_([this] { make(); }) {}

// stopping_ is set under the lock before the notify, so a maker waiting for room wakes, sees it
// and returns, and join() waits for that. Symbols never taken are wiped because they encode
// passwords.
QrQueue::~QrQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    maker_.join();
    for (QrSymbol& symbol : ready_)
        sodium_memzero(symbol.dark.data(), symbol.dark.size());
}

// next() must be called at most once per password: after the last one, nothing will ever fill
// ready_.
QrSymbol QrQueue::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty(); });
    QrSymbol symbol = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    // This wakes the maker if it was held back by kAhead symbols waiting.
    changed_.notify_all();
    return symbol;
}

void QrQueue::make() {
    for (const std::string& password : passwords_) {
        // The symbol is encoded before the lock is taken, so encoding overlaps with next() handing
        // out earlier symbols.
        QrSymbol symbol = symbolOf(password);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || ready_.size() < kAhead; });
        // On stopping, the symbol just made is wiped and dropped rather than queued.
        if (stopping_) {
            sodium_memzero(symbol.dark.data(), symbol.dark.size());
            return;
        }
        ready_.push_back(std::move(symbol));
        lock.unlock();
        changed_.notify_all();
    }
}

QrSymbol QrQueue::symbolOf(const std::string& password) {
    QrSymbol symbol;
    // A password with any byte at or above 0x80 gets width 0 and no error, and no symbol is drawn
    // for it.
    if (!isAscii(password))
        return symbol;
    // The exact bytes, in 8-bit mode: the scanner reads back what was typed.
    QRcode* code = qrencode_.QRcode_encodeData(
        static_cast<int>(password.size()), reinterpret_cast<const unsigned char*>(password.data()),
        0, QR_ECLEVEL_M);
    if (!code) {
        symbol.error = std::string("libqrencode: ") + std::strerror(errno);
        return symbol;
    }
    symbol.width = code->width;
    const std::size_t modules = static_cast<std::size_t>(code->width) * code->width;
    symbol.dark.resize(modules);
    // libqrencode marks a dark module in bit 0 of each byte; its other bits carry encoder details
    // and are masked off.
    for (std::size_t i = 0; i < modules; ++i)
        symbol.dark[i] = code->data[i] & 1;
    // The library's copy of the modules is wiped before it is freed.
    sodium_memzero(code->data, modules);
    qrencode_.QRcode_free(code);
    return symbol;
}

} // namespace keswold::slips
