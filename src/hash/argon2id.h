// SPDX-License-Identifier: GPL-3.0-or-later

// Argon2id strings of a batch through libsodium's crypto_pwhash_str: the PHC
// form ($argon2id$v=19$m=...,t=...,p=1$SALT$HASH) that applications and
// slapd's argon2 module read, each with a fresh salt from the system's source.
#pragma once

#include "hash/hash_batch.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace keswold::hash {

struct Argon2Request {
    unsigned long long passes = 0;    // 0: libsodium's interactive default (2)
    unsigned long long mebibytes = 0; // 0: libsodium's interactive default (64 MiB)
    int jobs = 1;
};

// libsodium's bounds for Argon2id: passes, and memory in whole MiB.
unsigned long long argon2LeastPasses();
unsigned long long argon2MostPasses();
unsigned long long argon2LeastMebibytes();
unsigned long long argon2MostMebibytes();

// The passes and memory in bytes a request stands for, its 0s made the defaults.
unsigned long long argon2Passes(const Argon2Request& request);
std::size_t argon2MemoryBytes(const Argon2Request& request);

// What one job hashing under `request` holds at once: the Argon2 memory.
std::size_t argon2BytesPerJob(const Argon2Request& request);

// The string of every password, in order; `progress(done)` is called on the
// calling thread now and then while the jobs work.
HashedBatch argon2idBatch(const std::vector<std::string>& passwords, const Argon2Request& request,
                          const std::function<void(std::size_t done)>& progress = {});

} // namespace keswold::hash
