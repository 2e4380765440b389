// SPDX-License-Identifier: GPL-3.0-or-later

// --format ldif: LDIF change records (RFC 2849) for ldapmodify, each
// replacing the userPassword of the entry uid=NAME under a base DN, as
// {CRYPT}HASH or {ARGON2}HASH.
#pragma once

#include "cli/buffered_output.h"

#include <string>
#include <string_view>
#include <vector>

namespace keswold::cli {

// Why a directory could not take `name` as a uid as it is, or empty.
std::string ldifNameFault(std::string_view name);

// What a directory compares when it looks for the entry named `name`: the
// uid's matching rule ignores case and blanks at either end, and takes a run
// of blanks for one. Letters beyond ASCII are kept as they are.
std::string ldapNameKey(std::string_view name);

// The change records, one for each name with the hash at the same place in
// `hashes`, under `base` (a DN ldapDnFault accepts).
void writeLdif(const std::vector<std::string>& names, const std::vector<std::string>& hashes,
               std::string_view base, bool crlf, BufferedOutput& out);

} // namespace keswold::cli
