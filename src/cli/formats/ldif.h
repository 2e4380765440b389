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

// The change records, one for each name with the hash at the same place in
// `hashes`, under `base` (a DN ldapDnFault accepts).
void writeLdif(const std::vector<std::string>& names, const std::vector<std::string>& hashes,
               std::string_view base, bool crlf, BufferedOutput& out);

} // namespace keswold::cli
