// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/login_form.h"

#include "slips/slip_text.h"
#include "text/windows1252.h"

#include <algorithm>
#include <cstdio>

namespace keswold::cli {
namespace {

// No key types these: the five codes Windows-1252 leaves unassigned, which
// are C1 controls as UTF-8, a blank that a login prompt cannot tell from a
// space, and a hyphen that is only a hint where to break.
constexpr unsigned char kUntypeable[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD};

std::string listed(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ").append(parts[i]);
    return text;
}

// The codes as --exclude takes them in a shell: $'\u0081\u00a0'.
std::string excludeArgument(const std::vector<unsigned char>& codes) {
    std::string text = "$'";
    for (const unsigned char code : codes) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", code);
        text += escape;
    }
    return text + "'";
}

} // namespace

bool addressesLogin(const CliOptions& options) {
    return options.hash || options.format == Format::Chpasswd ||
           options.format == Format::CloudInit;
}

std::size_t widestUtf8(const AllowedCodes& codes) {
    std::size_t widest = 0;
    for (std::size_t code = 0; code < codes.size(); ++code)
        if (codes[code]) {
            const char byte = static_cast<char>(code);
            widest = std::max(widest, utf8LengthOfWindows1252(std::string_view(&byte, 1)));
        }
    return widest;
}

AllowedCodes codesOfPassphrases(const std::vector<std::string>& words,
                                const std::string& separator) {
    AllowedCodes codes{};
    const auto take = [&](const std::string& text) {
        for (const char c : text)
            codes[static_cast<unsigned char>(c)] = true;
    };
    take(separator);
    for (const std::string& word : words)
        take(word);
    return codes;
}

std::string untypeableAtLogin(const CliOptions& options, const AllowedCodes& drawn) {
    // scram-sha-256 takes printable ASCII only, and says so itself.
    if (!addressesLogin(options) || options.hash == "scram-sha-256")
        return {};
    // The separator is the user's own choice, and told first.
    const AllowedCodes inSeparator = codesOfPassphrases({}, options.separator);
    const bool separatorFault =
        options.passphrase && std::any_of(std::begin(kUntypeable), std::end(kUntypeable),
                                          [&](unsigned char code) { return inSeparator[code]; });
    std::vector<unsigned char> found;
    std::vector<std::string> named;
    for (const unsigned char code : kUntypeable)
        if (separatorFault ? inSeparator[code] : drawn[code]) {
            found.push_back(code);
            named.push_back(slips::describeCode(code));
        }
    if (found.empty())
        return {};
    const std::string option = options.hash                         ? "--hash"
                               : options.format == Format::Chpasswd ? "--format chpasswd"
                                                                    : "--format cloud-init";
    const std::string what = listed(named) + ", which no one can type at a login prompt";
    if (separatorFault)
        return option + ": the separator holds " + what + "; choose another --separator";
    if (options.passphrase)
        return option + ": words of the list hold " + what + "; --exclude " +
               excludeArgument(found) + " or --no-lookalikes drops those words";
    return option + ": --extended draws " + what + "; leave " +
           (found.size() == 1 ? "it" : "them") + " out with --exclude " + excludeArgument(found) +
           " or --no-lookalikes";
}

} // namespace keswold::cli
