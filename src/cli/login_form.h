// SPDX-License-Identifier: GPL-3.0-or-later

// What a login receives. A keyboard on a UTF-8 system sends the UTF-8 of a
// character, so with --hash, and in the formats that set accounts' passwords,
// the codes 128-254 are handed out and hashed as their UTF-8; the codes no one
// can type at a login prompt are refused there.
#pragma once

#include "cli/cli_options.h"
#include "generator/char_classes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace keswold::cli {

// Whether the batch's passwords end up as the passwords of accounts: --hash,
// or a format that sets them (chpasswd, cloud-init).
bool addressesLogin(const CliOptions& options);

// The most bytes the UTF-8 of a character drawn from `codes` takes.
std::size_t widestUtf8(const AllowedCodes& codes);

// The codes a passphrase of these words and separator can hold.
AllowedCodes codesOfPassphrases(const std::vector<std::string>& words,
                                const std::string& separator);

// A usage error when a login is addressed and `drawn` (the codes the batch can
// hold) takes in a code no one can type at a login prompt: the five codes
// Windows-1252 leaves unassigned, the no-break space and the soft hyphen. It
// names them and how to leave them out; empty when there is none.
std::string untypeableAtLogin(const CliOptions& options, const AllowedCodes& drawn);

} // namespace keswold::cli
