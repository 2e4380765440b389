// SPDX-License-Identifier: GPL-3.0-or-later

// libxcrypt, opened when --hash asks for it: the salt maker, the hash and the
// method the system prefers, as PAM, chpasswd and mkpasswd use them.
#pragma once

#include "process/shared_library.h"

#include <crypt.h>

#include <string>

namespace keswold::hash {

class CryptLibrary {
  public:
    // Opens libcrypt.so.1 (Debian package libcrypt1); see error().
    CryptLibrary();

    bool loaded() const { return error().empty(); }
    // Why the library cannot be used; empty when it can.
    const std::string& error() const { return library_.error(); }

    decltype(::crypt_gensalt_rn)* gensalt = nullptr;
    decltype(::crypt_rn)* hash = nullptr;
    decltype(::crypt_preferred_method)* preferredMethod = nullptr;

  private:
    SharedLibrary library_;
};

} // namespace keswold::hash
