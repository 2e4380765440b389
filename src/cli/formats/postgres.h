// SPDX-License-Identifier: GPL-3.0-or-later

// --format postgres: a script for psql -f that gives every name a role able
// to log in, made if missing, with its SCRAM verifier, in one transaction.
#pragma once

#include "cli/buffered_output.h"

#include <string>
#include <string_view>
#include <vector>

namespace keswold::cli {

// Why PostgreSQL could not take `name` as a role as it is (UTF-8 text of at
// most 63 bytes, not starting with the reserved "pg_"); empty when it can.
std::string postgresNameFault(std::string_view name);

// The script, lines ended with LF: each name with the verifier at the same
// place in `verifiers`.
void writePostgres(const std::vector<std::string>& names, const std::vector<std::string>& verifiers,
                   BufferedOutput& out);

} // namespace keswold::cli
