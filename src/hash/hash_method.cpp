#include "hash/hash_method.h"

namespace keswold::hash {
namespace {

// Costs as libxcrypt's crypt_gensalt_rn accepts them: yescrypt's N as a
// power of 2, the sha-crypts' rounds, bcrypt's log2 of its rounds. bcrypt
// reads at most 72 bytes of a password.
constexpr HashMethod kMethods[] = {
    {"yescrypt", "$y$", 1, 11, 512},
    {"sha512crypt", "$6$", 1000, 999999999, 512},
    {"sha256crypt", "$5$", 1000, 999999999, 512},
    {"bcrypt", "$2b$", 4, 31, 72},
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
