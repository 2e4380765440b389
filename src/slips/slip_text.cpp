// SPDX-License-Identifier: GPL-3.0-or-later

#include "slips/slip_text.h"

#include "text/windows1252.h"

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

std::string shown(unsigned char code) {
    if (code == ' ')
        return std::string(kSpaceMark);
    char utf8[3];
    return std::string(utf8, static_cast<std::size_t>(utf8OfWindows1252(code, utf8)));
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
    std::vector<std::string> lines;
    const auto size = static_cast<int>(password.size());
    const int groupsPerLine = (cells + 1) / (kGroup + 1);
    if (size <= cells || groupsPerLine < 1) {
        std::string line;
        for (const char c : password)
            line += shown(static_cast<unsigned char>(c));
        lines.push_back(std::move(line));
        return lines;
    }
    const int perLine = groupsPerLine * kGroup;
    for (int start = 0; start < size; start += perLine) {
        std::string line;
        for (int i = start; i < size && i < start + perLine; ++i) {
            if (i > start && (i - start) % kGroup == 0)
                line += ' ';
            line += shown(static_cast<unsigned char>(password[static_cast<std::size_t>(i)]));
        }
        lines.push_back(std::move(line));
    }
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
