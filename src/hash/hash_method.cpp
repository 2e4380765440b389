// SPDX-License-Identifier: GPL-3.0-or-later

#include "hash/hash_method.h"

namespace keswold::hash {
namespace {

// Costs as libxcrypt's crypt_gensalt_rn accepts them: yescrypt's N as a
// power of 2, the sha-crypts' rounds, bcrypt's log2 of its rounds. bcrypt
// reads at most 72 bytes of a password.
//
// The defaults: yescrypt 5 and the sha-crypts' 5000 rounds are libxcrypt's
// own and what Debian's shadow tools (chpasswd, passwd) write under an unset
// YESCRYPT_COST_FACTOR or SHA_CRYPT_*_ROUNDS in /etc/login.defs, so these
// hashes cost an attacker what the system's own do. bcrypt has no default on
// the system (Debian's chpasswd does not write it) and libxcrypt's 5 is far
// below the OWASP Password Storage Cheat Sheet's floor of 10: 12 is what
// PHP 8.4 and passlib take, about a quarter of a second a hash.
constexpr HashMethod kMethods[] = {
    {"yescrypt", "$y$", 1, 11, 512, 5},
    {"sha512crypt", "$6$", 1000, 999999999, 512, 5000},
    {"sha256crypt", "$5$", 1000, 999999999, 512, 5000},
    {"bcrypt", "$2b$", 4, 31, 72, 12},
};

} // namespace

std::span<const HashMethod> hashMethods() {
    return kMethods;
}

std::optional<HashMethod> methodNamed(std::string_view text) {
    for (const HashMethod& method : kMethods)
        if (text == method.name)
            return method;
    return std::nullopt;
}

std::optional<HashMethod> methodWithPrefix(std::string_view prefix) {
    for (const HashMethod& method : kMethods)
        if (prefix == method.prefix)
            return method;
    return std::nullopt;
}

} // namespace keswold::hash
