// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/formats/htpasswd.h"

namespace keswold::cli {

// The checks run in order, so a name holding both a ':' and a leading '#' is told of the ':'.
std::string htpasswdNameFault(std::string_view name) {
    if (name.find(':') != std::string_view::npos)
        return "a ':' in the name, which ends the name in an htpasswd line";
    if (name.starts_with('#'))
        return "a '#' first, which makes the htpasswd line a comment";
    if (name.starts_with(' '))
        return "a blank first, which Apache drops when it reads the htpasswd line";
    return {};
}

// An exact, case-sensitive match against these five names; any other method name gives false.
bool htpasswdTakesMethod(std::string_view name) {
    for (const std::string_view taken :
         {"default", "yescrypt", "sha512crypt", "sha256crypt", "bcrypt"})
        if (name == taken)
            return true;
    return false;
}

std::string htpasswdLineFault(const std::vector<std::string>& names,
                              const std::vector<std::string>& hashes) {
    // names and hashes are read in step by index, so `hashes` must hold at least as many entries.
    // A line counts the name, the ':' and the hash: a 200-byte name with a 60-byte hash makes 261,
    // over 255.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (const std::size_t length = names[i].size() + 1 + hashes[i].size();
            length > kLongestHtpasswdLine)
            return "line " + std::to_string(i + 1) + ": the name's htpasswd line would take " +
                   std::to_string(length) + " bytes, and Apache's htpasswd reads at most " +
                   std::to_string(kLongestHtpasswdLine) + ": shorten the name";
    return {};
}

// Names and hashes are written as given, with no check here; their faults are found by separate
// calls to the two functions above.
void writeHtpasswd(const std::vector<std::string>& names, const std::vector<std::string>& hashes,
                   bool crlf, BufferedOutput& out) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        out.append(names[i]);
        out.append(':');
        out.append(hashes[i]);
        out.append(crlf ? std::string_view("\r\n") : std::string_view("\n"));
    }
}

} // namespace keswold::cli
