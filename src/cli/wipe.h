// Wiping a batch of passwords before its memory is freed.
#pragma once

#include <sodium.h>

#include <string>
#include <vector>

namespace keswold::cli {

inline void wipePasswords(std::vector<std::string>& passwords) {
    for (std::string& password : passwords)
        sodium_memzero(password.data(), password.size());
    passwords.clear();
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

} // namespace keswold::cli
