// SPDX-License-Identifier: GPL-3.0-or-later

#include "slips/slip_text.h"

#include "text/windows1252.h"

#include <algorithm>
#include <cstdio>

namespace keswold::slips {

namespace {

constexpr unsigned char kNoBreakSpace = 0xA0;
constexpr unsigned char kSoftHyphen = 0xAD;
constexpr int kGroup = 4;
// This mark is shown in place of each space, so a space is visible on paper.
constexpr std::string_view kSpaceMark = "\u2423";

std::string hexCode(unsigned char code) {
    char text[8];
    // The result is "0x" and two upper-case hex digits: 4 characters plus the terminator, well
    // within 8.
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

} // namespace

// A code is refused if it is below 0x20, is DEL, or is unassigned in Windows-1252. It is also
// refused if it is the no-break space or soft hyphen, which on paper would look like a space or
// like nothing.
bool paperShows(unsigned char code) {
    return code >= 0x20 && code != 0x7F && code != kNoBreakSpace && code != kSoftHyphen &&
           isAssignedInWindows1252(code);
}

// This is meant for codes paperShows refuses: anything not caught by the first three tests is
// called a control code.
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

// An empty password counts as ASCII.
bool isAscii(std::string_view password) {
    for (const char c : password)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::vector<LineSpan> passwordLines(std::string_view password, std::string_view separator,
                                    const LineCells& cells) {
    std::vector<LineSpan> lines;
    const std::size_t size = password.size();
    // room() is recomputed from the number of lines already made, so each line gets its own width.
    // It is at least 1, so every pass advances.
    const auto room = [&] { return static_cast<std::size_t>(std::max(cells.of(lines.size()), 1)); };
    if (separator.empty()) {
        if (size <= room())
            return {{0, size}};
        // With no separator, long passwords are cut into whole groups of four. A room of 10 gives
        // lines of 8, 8 and so on; a room under 4 cuts at the room itself.
        for (std::size_t start = 0; start < size;) {
            const std::size_t groups = room() / kGroup;
            const std::size_t length =
                std::min(groups > 0 ? groups * kGroup : room(), size - start);
            lines.push_back({start, length});
            start += length;
        }
        return lines;
    }
    // A word and the separator after it go on a line together; a word longer
    // than a whole line is broken where the line ends.
    LineSpan line;
    for (std::size_t start = 0, end = 0; start < size; start = end) {
        const std::size_t found = password.find(separator, start);
        end = found == std::string_view::npos ? size : found + separator.size();
        // A word, with the separator after it, that would overflow a line already holding
        // something starts a new line.
        if (line.length > 0 && line.length + (end - start) > room()) {
            lines.push_back(line);
            line = {start, 0};
        }
        // A word still too long for the room is cut where the line ends. With room 5 and the 9
        // bytes "abcdefgh-", the first 5 are pushed and a line of 4 remains.
        for (std::size_t at = start; line.length + (end - at) > room();) {
            at += room() - line.length;
            line.length = room();
            lines.push_back(line);
            line = {at, 0};
        }
        // The length runs from the line's start to the end of this word, covering the earlier
        // words on the same line.
        line.length = end - line.start;
    }
    // The last line is always pushed, so even an empty password gives one line.
    lines.push_back(line);
    return lines;
}

// The separator must not be empty: an empty one would match at start every time, and start would
// never advance.
std::size_t longestWord(std::string_view passphrase, std::string_view separator) {
    std::size_t longest = 0;
    for (std::size_t start = 0;;) {
        const std::size_t found = passphrase.find(separator, start);
        // Clamping to the size turns npos into the end for the last word, so "ab-cdef" with "-"
        // gives 2 and then 4.
        longest = std::max(longest, std::min(found, passphrase.size()) - start);
        if (found == std::string_view::npos)
            return longest;
        start = found + separator.size();
    }
}

void appendShown(std::string& text, std::string_view codes) {
    for (const char c : codes) {
        if (c == ' ') {
            text += kSpaceMark;
            continue;
        }
        char utf8[3];
        // utf8OfWindows1252 returns how many of the up to 3 bytes it wrote, and only that many are
        // appended.
        text.append(
            utf8, static_cast<std::size_t>(utf8OfWindows1252(static_cast<unsigned char>(c), utf8)));
    }
}

// Every "{name}" in text is replaced in a single pass. The name itself is never searched, so a
// name containing "{name}" is kept as it is.
std::string withName(std::string_view text, std::string_view name) {
    static constexpr std::string_view kField = "{name}";
    std::string result;
    for (std::size_t start = 0;;) {
        const std::size_t found = text.find(kField, start);
        // When nothing is found, found - start is huge and substr takes the rest of text.
        result.append(text.substr(start, found - start));
        if (found == std::string_view::npos)
            return result;
        result.append(name);
        start = found + kField.size();
    }
}

} // namespace keswold::slips
