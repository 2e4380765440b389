// SPDX-License-Identifier: GPL-3.0-or-later

// OpenSSL's libcrypto, opened when --hash scram-sha-256 asks for it: PBKDF2,
// HMAC and SHA-256 for PostgreSQL's SCRAM verifiers. Only the few functions
// used are declared here, so building needs no OpenSSL headers.
#pragma once

#include "process/shared_library.h"

#include <cstddef>
#include <string>

namespace keswold::hash {

class CryptoLibrary {
  public:
    // Opens libcrypto.so.3 (Debian package libssl3, libssl3t64 on 13); see error().
    CryptoLibrary();

    bool loaded() const { return error().empty(); }
    // Why the library cannot be used; empty when it can.
    const std::string& error() const { return library_.error(); }

    struct Digest; // OpenSSL's EVP_MD, used only through its pointer
    using Sha256Function = const Digest*();
    using Pbkdf2Function = int(const char* password, int passwordLength, const unsigned char* salt,
                               int saltLength, int iterations, const Digest* digest, int keyLength,
                               unsigned char* key);
    using HmacFunction = unsigned char*(const Digest* digest, const void* key, int keyLength,
                                        const unsigned char* data, std::size_t dataLength,
                                        unsigned char* mac, unsigned int* macLength);
    using DigestFunction = unsigned char*(const unsigned char* data, std::size_t length,
                                          unsigned char* digest);

    Sha256Function* sha256 = nullptr;   // EVP_sha256
    Pbkdf2Function* pbkdf2 = nullptr;   // PKCS5_PBKDF2_HMAC
    HmacFunction* hmac = nullptr;       // HMAC
    DigestFunction* sha256Of = nullptr; // SHA256

  private:
    SharedLibrary library_;
};

} // namespace keswold::hash
