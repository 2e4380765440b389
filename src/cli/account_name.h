// SPDX-License-Identifier: GPL-3.0-or-later

// The names a system account can carry: the rule of Debian's useradd (without
// --badname), for the formats whose names are accounts (chpasswd, cloud-init).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keswold::cli {

// The longest account name: what utmp holds, and Debian 12's useradd takes.
constexpr std::size_t kLongestAccountName = 32;

// Why useradd would refuse `name`, or empty. Debian relaxes shadow's own
// rule to: not empty, no '-', '+' or '~' first, no ':', ',' or white space
// anywhere. Newer shadow (Debian 13) also refuses '/', "." and "..", and a
// name of digits only; Debian 12 takes names of at most 32 bytes. A name
// either refuses is refused, so the file serves both.
std::string accountNameFault(std::string_view name);

} // namespace keswold::cli
