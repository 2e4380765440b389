// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/usage_text.h"

#include "cli/cli_options.h"

#include <algorithm>
#include <string_view>

namespace keswold::cli {
namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kWidestColumn = 30; // an option wider than this has its text below

// "  -n, --count N" or "      --upper".
std::string optionColumn(const OptionRow& row) {
    std::string text = row.letter ? std::string("  -") + row.letter + ", " : std::string(6, ' ');
    text.append("--").append(row.name);
    if (row.kind != ValueKind::None)
        text.append(" ").append(row.valueName);
    return text;
}

// `text` broken between words into lines that start at `indent` and end by
// kWidth; the first line continues `out` where it is.
void appendWrapped(std::string& out, std::string_view text, std::size_t indent) {
    std::size_t column = indent;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        if (column > indent && column + 1 + word.size() > kWidth) {
            out.append("\n").append(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out.append(word);
        column += word.size();
        start = end + 1;
    }
    out += '\n';
}

} // namespace

std::string helpText() {
    std::size_t helpColumn = 0;
    for (const OptionRow& row : optionTable())
        helpColumn = std::max(helpColumn, optionColumn(row).size() + 2);
    helpColumn = std::min(helpColumn, kWidestColumn);

    std::string text = "Usage: keswold-cli [options]\n";
    appendWrapped(text,
                  "Makes a batch of random passwords, as the Keswold window does, and writes "
                  "it to standard output or a file.",
                  0);
    text += '\n';
    for (const OptionRow& row : optionTable()) {
        const std::string option = optionColumn(row);
        text += option;
        if (option.size() + 2 > helpColumn)
            text.append("\n").append(helpColumn, ' ');
        else
            text.append(helpColumn - option.size(), ' ');
        appendWrapped(text, row.help, helpColumn);
    }
    text += '\n';
    appendWrapped(text,
                  "The classes combine; without any, upper and lower case letters are used, as "
                  "the window starts. A long option may be shortened to any unambiguous "
                  "beginning, and takes its value after '=' or as the next argument.",
                  0);
    text += '\n';
    appendWrapped(
        text, "Exit status: 0 done, 1 a file could not be read or written, 2 a usage error.", 0);
    return text;
}

std::string versionText() {
    return "keswold-cli (Keswold) " KESWOLD_VERSION "\nCopyright (C) " KESWOLD_COPYRIGHT
           "\nLicense " KESWOLD_LICENCE
           ": GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace keswold::cli
