// SPDX-License-Identifier: GPL-3.0-or-later

// What a slip prints of a password, a name and the note: which codes paper
// cannot show, the password's characters with a visible mark for a space, and
// where its lines break when it is too long for one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keswold::slips {

// Whether a slip can show the Windows-1252 code: not a control code, not the
// no-break space or the soft hyphen, which print as nothing or as a blank,
// and not one of the codes Windows-1252 leaves unassigned.
bool paperShows(unsigned char code);

// What `code` is, for a message: "the control code 0x1B", "the no-break
// space", "the soft hyphen", "the unassigned code 0x81".
std::string describeCode(unsigned char code);

// The first code of `password` that paper cannot show, or nullopt.
std::optional<unsigned char> firstUnshowable(std::string_view password);

// Whether every byte is ASCII, so that a QR code of the bytes reads the same
// on every scanner.
bool isAscii(std::string_view password);

// How many characters a line of the password holds: the first `narrowLines`
// lines (those beside the QR code) `narrow`, every later line `wide`.
struct LineCells {
    int narrow = 0;
    int narrowLines = 0;
    int wide = 0;

    int of(std::size_t line) const {
        return line < static_cast<std::size_t>(narrowLines) ? narrow : wide;
    }
};

// One printed line: `length` bytes of the password from `start`.
struct LineSpan {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Where the printed password's lines break, as spans of the password itself
// so that nothing of it is copied. A passphrase (`separator` not empty)
// breaks only after a separator, each word whole on its line, unless a word
// is longer than a whole line. A password is on one line when the first line
// holds it; otherwise each line holds as many whole groups of four as fit,
// so that the lines' groups stand one above the other.
std::vector<LineSpan> passwordLines(std::string_view password, std::string_view separator,
                                    const LineCells& cells);

// The characters of the longest word of `passphrase`, its words joined by
// `separator`.
std::size_t longestWord(std::string_view passphrase, std::string_view separator);

// Appends the UTF-8 of Windows-1252 `codes` as a slip prints them: a space as
// U+2423 (an open box), never as a blank.
void appendShown(std::string& text, std::string_view codes);

// `text` (a title or a note) with every "{name}" replaced by `name`.
std::string withName(std::string_view text, std::string_view name);

} // namespace keswold::slips
