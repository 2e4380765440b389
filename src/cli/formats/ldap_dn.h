// SPDX-License-Identifier: GPL-3.0-or-later

// LDAP distinguished names as text (RFC 4514): whether a DN given by the
// user reads as one, and a value escaped so that it stays one value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keswold::cli {

// Why `dn` is not a DN an LDAP server reads, or empty when it is one. It is
// read as OpenLDAP reads DNs: RFC 4514, with blanks allowed around the
// separators and '=', ';' taken for ',' as RFC 2253 did and values in quotes
// as RFC 1779 wrote them, but no value in BER ('#' and hexadecimal digits).
// Whether the server's schema knows the attribute types is the server's to
// say.
std::string ldapDnFault(std::string_view dn);

// The attribute values of `dn` in order, as a server reads them; nullopt
// when ldapDnFault finds a fault.
std::optional<std::vector<std::string>> ldapDnValues(std::string_view dn);

// `value` as an attribute value of a DN: the characters that would end it or
// change its meaning escaped with a backslash, so that a server reads back
// exactly `value`.
std::string escapedDnValue(std::string_view value);

} // namespace keswold::cli
