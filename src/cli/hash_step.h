// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli --hash: the method and cost checked (libxcrypt is opened only
// here), then the batch's hashes made on every core with progress shown.
#pragma once

#include "cli/cli_options.h"
#include "hash/crypt_library.h"
#include "hash/hash_batch.h"

#include <memory>
#include <string>
#include <vector>

namespace keswold::cli {

struct HashPlan {
    std::unique_ptr<hash::CryptLibrary> library; // null: no --hash
    hash::HashRequest request;
    bool utf8 = false; // codes 128-254 hashed as their UTF-8
};

// Checks --hash and --hash-cost for passwords of `length` characters: a
// usage error for a cost out of the method's range or a password longer than
// the method reads, a file error when the library cannot be loaded. The
// status, or kDone with `plan` ready (and empty without --hash).
int planHashing(const CliOptions& options, int length, HashPlan& plan);

// The hash of each password, in order; the status, or kDone.
int hashPasswords(const HashPlan& plan, const std::vector<std::string>& passwords,
                  std::vector<std::string>& hashes);

} // namespace keswold::cli
