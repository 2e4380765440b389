// SPDX-License-Identifier: GPL-3.0-or-later

// crypt(3) hashes of a batch of passwords through libxcrypt, on every core:
// a fresh salt from the system's random source for each, never two alike.
#pragma once

#include "hash/crypt_library.h"
#include "hash/hash_method.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace keswold::hash {

struct HashRequest {
    HashMethod method;
    unsigned long cost = 0; // 0: the method's defaultCost
    int jobs = 1;
};

struct HashedBatch {
    std::vector<std::string> hashes; // in the order of the passwords
    std::string error;               // one sentence; empty when every one was made
};

// The method `name` stands for: one of hashMethods(), or "default" for what
// the library prefers. nullopt with `error` set when the library prefers one
// this program does not know.
std::optional<HashMethod> resolveMethod(const CryptLibrary& library, std::string_view name,
                                        std::string& error);

// `count` settings (prefix, cost and salt) for `request`, no two alike.
HashedBatch makeSettings(const CryptLibrary& library, const HashRequest& request,
                         std::size_t count);

// The hash of every password; `progress(done)` is called on the calling
// thread now and then while the jobs work.
HashedBatch hashBatch(const CryptLibrary& library, const std::vector<std::string>& passwords,
                      const HashRequest& request,
                      const std::function<void(std::size_t done)>& progress = {});

} // namespace keswold::hash
