// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli --hash: the method and cost checked (libxcrypt, or libcrypto for
// scram-sha-256, is opened only here), then the batch's hashes made on every
// core with progress shown.
#pragma once

#include "cli/cli_options.h"
#include "hash/argon2id.h"
#include "hash/crypt_library.h"
#include "hash/crypto_library.h"
#include "hash/hash_batch.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace keswold::cli {

struct HashPlan {
    std::unique_ptr<hash::CryptLibrary> library; // null: no crypt(3) method
    // --hash scram-sha-256: libcrypto, and request.cost the iterations.
    std::unique_ptr<hash::CryptoLibrary> scram;
    hash::HashRequest request;
    std::optional<hash::Argon2Request> argon2; // --hash argon2id, with no library

    bool hashing() const { return library || scram || argon2; }
};

// Checks --hash, --hash-cost and --hash-memory for passwords whose UTF-8 takes
// at most `longestBytes`: a usage error for a cost out of the method's range or
// a password longer than the method reads, a file error when the library
// cannot be loaded. The
// status, or kDone with `plan` ready (and empty without --hash).
int planHashing(const CliOptions& options, std::size_t longestBytes, HashPlan& plan);

// The hash of each password's UTF-8, the form a login receives, in order; the
// status, or kDone. A password scram-sha-256 cannot take is a usage error.
int hashPasswords(const HashPlan& plan, const std::vector<std::string>& passwords,
                  std::vector<std::string>& hashes);

} // namespace keswold::cli
