// SPDX-License-Identifier: GPL-3.0-or-later

// Wiping a batch of passwords before its memory is freed, wherever a batch is
// held: the window's list and keswold-cli's output.
#pragma once

#include <sodium.h>

#include <string>
#include <vector>

namespace keswold {

// A short password lives inside its string object, so in the vector's own
// buffer; wiping through data() reaches it there as well as on the heap.
inline void wipePasswords(std::vector<std::string>& passwords) {
    for (std::string& password : passwords)
        sodium_memzero(password.data(), password.size());
    passwords.clear();
    passwords.shrink_to_fit();
}

// Wipes a batch when it goes out of scope, however that happens.
class WipeOnExit {
  public:
    explicit WipeOnExit(std::vector<std::string>& passwords) : passwords_(passwords) {}
    ~WipeOnExit() { wipePasswords(passwords_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

  private:
    std::vector<std::string>& passwords_;
};

} // namespace keswold
