// SPDX-License-Identifier: GPL-3.0-or-later

// Names as an LDAP directory compares them when it looks an entry up by uid
// (caseIgnoreMatch, as OpenLDAP applies it), so that two names that reach
// one entry are known before either is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keswold::cli {

// What the directory compares for `name` (UTF-8): the compatibility forms
// taken apart (NFKD), each character in its simple lower case, put together
// again (NFKC), then no blanks at either end and a run of blanks as one; so
// "Zoë", "ZOË", "zoe\u0308 " and " zoë" are one. Beyond ASCII this takes
// Unicode's tables from libunistring, opened at the first such name; nullopt,
// with `error` saying why, when it cannot be loaded.
std::optional<std::string> ldapNameKey(std::string_view name, std::string& error);

} // namespace keswold::cli
