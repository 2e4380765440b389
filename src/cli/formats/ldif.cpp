// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/formats/ldif.h"

#include "cli/formats/ldap_dn.h"
#include "text/base64.h"

namespace keswold::cli {
namespace {

// RFC 2849's SAFE-STRING, which a value may be written as after "name: ";
// a value ending in a blank is base64 too, as the RFC advises.
bool isSafeString(std::string_view value) {
    if (value.empty())
        return true;
    if (value.front() == ' ' || value.front() == ':' || value.front() == '<' || value.back() == ' ')
        return false;
    for (const char c : value) {
        const auto code = static_cast<unsigned char>(c);
        if (code == 0 || code == '\n' || code == '\r' || code >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void writeLdif(const std::vector<std::string>& names, const std::vector<std::string>& hashes,
               std::string_view base, bool crlf, BufferedOutput& out) {
    const std::string_view eol = crlf ? "\r\n" : "\n";
    const auto line = [&](std::string_view text) {
        out.append(text);
        out.append(eol);
    };
    const auto attribute = [&](std::string_view type, const std::string& value) {
        out.append(type);
        if (isSafeString(value)) {
            out.append(": ");
            line(value);
        } else {
            out.append(":: ");
            line(base64(value.data(), value.size()));
        }
    };
    line("version: 1");
    for (std::size_t i = 0; i < names.size(); ++i) {
        line("");
        attribute("dn", "uid=" + escapedDnValue(names[i]) + "," + std::string(base));
        line("changetype: modify");
        line("replace: userPassword");
        // slapd's argon2 module checks {ARGON2}; {CRYPT} goes to crypt(3).
        const bool argon2 = hashes[i].starts_with("$argon2");
        attribute("userPassword", (argon2 ? "{ARGON2}" : "{CRYPT}") + hashes[i]);
        line("-");
    }
}

} // namespace keswold::cli
