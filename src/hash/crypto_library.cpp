// SPDX-License-Identifier: GPL-3.0-or-later

#include "hash/crypto_library.h"

namespace keswold::hash {

CryptoLibrary::CryptoLibrary() : library_("libcrypto.so.3", "libssl3 or libssl3t64") {
    // The symbols are typed by the header's hand-written signatures, so those must match what
    // libcrypto exports under each name.
    sha256 = library_.function<Sha256Function>("EVP_sha256");
    pbkdf2 = library_.function<Pbkdf2Function>("PKCS5_PBKDF2_HMAC");
    hmac = library_.function<HmacFunction>("HMAC");
    sha256Of = library_.function<DigestFunction>("SHA256");
}

} // namespace keswold::hash
