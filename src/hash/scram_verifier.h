// SPDX-License-Identifier: GPL-3.0-or-later

// PostgreSQL's stored SCRAM-SHA-256 verifiers (RFC 5802 and 7677) of a batch
// of passwords, on every core: SCRAM-SHA-256$ITERATIONS:SALT$STOREDKEY:SERVERKEY,
// each with a salt of its own from the system's random source.
#pragma once

#include "hash/crypto_library.h"
#include "hash/hash_batch.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace keswold::hash {

constexpr std::size_t kScramSaltBytes = 16;      // as PostgreSQL makes them
constexpr unsigned long kScramIterations = 4096; // PostgreSQL's default

// Whether PostgreSQL's SASLprep leaves the password as it is: printable
// ASCII and the space. Other passwords it would change or refuse, and a
// verifier of their bytes could fail at login.
bool scramTakes(std::string_view password);

// The verifier of `password` with `salt` (kScramSaltBytes) and `iterations`;
// empty when the library failed.
std::string scramVerifier(const CryptoLibrary& library, std::string_view password,
                          const unsigned char* salt, unsigned long iterations);

// The verifier of every password, in order, on `jobs` threads;
// `progress(done)` is called on the calling thread now and then.
HashedBatch scramBatch(const CryptoLibrary& library, const std::vector<std::string>& passwords,
                       unsigned long iterations, int jobs,
                       const std::function<void(std::size_t done)>& progress = {});

} // namespace keswold::hash
