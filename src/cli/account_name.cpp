// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/account_name.h"

#include <algorithm>

namespace keswold::cli {

std::string accountNameFault(std::string_view name) {
    if (name.size() > kLongestAccountName)
        return "longer than " + std::to_string(kLongestAccountName) + " bytes";
    if (name.starts_with('-') || name.starts_with('+') || name.starts_with('~'))
        return std::string("it begins with '") + name.front() + "'";
    // The blanks of the C locale's isspace(), which useradd asks.
    if (const std::size_t at = name.find_first_of(":,/ \t\n\v\f\r"); at != std::string_view::npos) {
        const char c = name[at];
        return c == ' '                           ? std::string("it holds a blank")
               : c == ':' || c == ',' || c == '/' ? std::string("it holds '") + c + "'"
                                                  : std::string("it holds white space");
    }
    if (name == "." || name == "..")
        return "it is a folder's own name";
    if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "digits alone read as a user ID";
    return {};
}

} // namespace keswold::cli
