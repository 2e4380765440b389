// SPDX-License-Identifier: GPL-3.0-or-later

// The crypt(3) methods --hash offers: each one's prefix and the range of its
// cost, as libxcrypt takes them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keswold::hash {

struct HashMethod {
    const char* name;   // as --hash takes it
    const char* prefix; // what its hashes begin with
    unsigned long leastCost;
    unsigned long mostCost;
    // The longest password it reads whole; longer ones would be cut short.
    std::size_t longestPassword;
    // The cost when none is asked for (see hash_method.cpp for where each
    // figure comes from).
    unsigned long defaultCost;
};

// yescrypt, sha512crypt, sha256crypt and bcrypt, in the order --hash lists
// them ("default" is not a method: the library names one).
std::span<const HashMethod> hashMethods();

// The method whose name or prefix is `text`, or nullopt.
std::optional<HashMethod> methodNamed(std::string_view text);
std::optional<HashMethod> methodWithPrefix(std::string_view prefix);

} // namespace keswold::hash
