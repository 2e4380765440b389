// SPDX-License-Identifier: GPL-3.0-or-later

// The htpasswd file of Apache's and nginx's basic authentication: a line
// name:HASH for each user, the hash one that both check on Linux.
#pragma once

#include "cli/buffered_output.h"

#include <string>
#include <string_view>
#include <vector>

namespace keswold::cli {

// Why an htpasswd line cannot carry `name`, or empty: a ':' would end the
// name early, a '#' first makes the line a comment, and Apache's reader
// drops blanks before the name. Control codes are refused for every format.
std::string htpasswdNameFault(std::string_view name);

// Whether the crypt method `name` makes hashes Apache and nginx can check:
// bcrypt (written $2y$, as Apache's own htpasswd writes it) and the methods
// they hand to the system's crypt(3).
bool htpasswdTakesMethod(std::string_view name);

// Apache's htpasswd, with which such files are kept, reads lines of at most
// this many bytes, the line end apart; a longer one spoils the whole file for it.
constexpr std::size_t kLongestHtpasswdLine = 255;

// The first name whose line with its hash would be longer than htpasswd
// reads: "line N: ..." (N counted from 1), or empty.
std::string htpasswdLineFault(const std::vector<std::string>& names,
                              const std::vector<std::string>& hashes);

// name:hash lines, one for each name, in order.
void writeHtpasswd(const std::vector<std::string>& names, const std::vector<std::string>& hashes,
                   bool crlf, BufferedOutput& out);

} // namespace keswold::cli
