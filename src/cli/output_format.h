// SPDX-License-Identifier: GPL-3.0-or-later

// How keswold-cli writes a batch: plain lines, CSV, JSON, chpasswd lines or
// cloud-init user-data, with or without crypt(3) hashes; or a psql script of
// PostgreSQL roles and their verifiers, or LDIF records of a directory's.
#pragma once

#include "cli/buffered_output.h"
#include "cli/cli_options.h"

#include <string>
#include <string_view>
#include <vector>

namespace keswold::cli {

struct OutputStyle {
    Format format = Format::Plain;
    bool crlf = false;
    bool utf8 = false;              // codes 128-254 as UTF-8; json is always UTF-8
    bool expire = false;            // cloud-init: a new password at first login
    std::string_view ldapBase = {}; // ldif: the DN the entries are under
};

// The whole output for the passwords, paired in order with `names` when there
// are names (as many as passwords). Plain lines hold the passwords only.
// With `hashes` (as many as passwords), plain, chpasswd and cloud-init hold
// the hashes instead of the passwords, and csv and json both.
void formatBatch(const std::vector<std::string>& passwords, const std::vector<std::string>& names,
                 const OutputStyle& style, BufferedOutput& out,
                 const std::vector<std::string>& hashes = {});

} // namespace keswold::cli
