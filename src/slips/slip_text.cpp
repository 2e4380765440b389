#include "slips/slip_text.h"

#include "text/windows1252.h"

#include <algorithm>
#include <cstdio>

namespace keswold::slips {

namespace {

constexpr unsigned char kNoBreakSpace = 0xA0;
constexpr unsigned char kSoftHyphen = 0xAD;
constexpr int kGroup = 4;
constexpr std::string_view kSpaceMark = "\u2423";

std::string hexCode(unsigned char code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

// Appends the code as the slip shows it, in UTF-8.
void appendShown(std::string& line, unsigned char code) {
    if (code == ' ') {
        line += kSpaceMark;
        return;
    }
    char utf8[3];
    line.append(utf8, static_cast<std::size_t>(utf8OfWindows1252(code, utf8)));
}

} // namespace

bool paperShows(unsigned char code) {
    return code >= 0x20 && code != 0x7F && code != kNoBreakSpace && code != kSoftHyphen &&
           isAssignedInWindows1252(code);
}

std::string describeCode(unsigned char code) {
    if (code == kNoBreakSpace)
        return "the no-break space";
    if (code == kSoftHyphen)
        return "the soft hyphen";
    if (!isAssignedInWindows1252(code))
        return "the unassigned code " + hexCode(code);
    return "the control code " + hexCode(code);
}

std::optional<unsigned char> firstUnshowable(std::string_view password) {
    for (const char c : password)
        if (!paperShows(static_cast<unsigned char>(c)))
            return static_cast<unsigned char>(c);
    return std::nullopt;
}

bool isAscii(std::string_view password) {
    for (const char c : password)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::vector<std::string> passwordLines(std::string_view password, int cells) {
    const auto size = static_cast<int>(password.size());
    const int groupsPerLine = (cells + 1) / (kGroup + 1);
    const bool oneLine = size <= cells || groupsPerLine < 1;
    const int perLine = oneLine ? std::max(size, 1) : groupsPerLine * kGroup;
    // The lines and each line's bytes (at most three a code, and a blank a
    // group) reserved whole: a regrowth would leave a piece of the password
    // behind where no wipe reaches.
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>((std::max(size, 1) + perLine - 1) / perLine));
    int start = 0;
    do {
        const int end = std::min(size, start + perLine);
        std::string line;
        line.reserve(static_cast<std::size_t>(3 * (end - start) + (end - start) / kGroup));
        for (int i = start; i < end; ++i) {
            if (!oneLine && i > start && (i - start) % kGroup == 0)
                line += ' ';
            appendShown(line, static_cast<unsigned char>(password[static_cast<std::size_t>(i)]));
        }
        lines.push_back(std::move(line));
        start = end;
    } while (start < size);
    return lines;
}

std::string noteFor(std::string_view note, std::string_view name) {
    static constexpr std::string_view kField = "{name}";
    std::string text;
    for (std::size_t start = 0;;) {
        const std::size_t found = note.find(kField, start);
        text.append(note.substr(start, found - start));
        if (found == std::string_view::npos)
            return text;
        text.append(name);
        start = found + kField.size();
    }
}

} // namespace keswold::slips
