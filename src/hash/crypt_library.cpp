// SPDX-License-Identifier: GPL-3.0-or-later

#include "hash/crypt_library.h"

namespace keswold::hash {

CryptLibrary::CryptLibrary() : library_("libcrypt.so.1", "libcrypt1") {
    // Each pointer takes what library_.function() returns for its symbol, typed from crypt.h's own
    // declarations.
    gensalt = library_.function<decltype(::crypt_gensalt_rn)>("crypt_gensalt_rn");
    hash = library_.function<decltype(::crypt_rn)>("crypt_rn");
    preferredMethod =
        library_.function<decltype(::crypt_preferred_method)>("crypt_preferred_method");
}

} // namespace keswold::hash
