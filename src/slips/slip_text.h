// SPDX-License-Identifier: GPL-3.0-or-later

// What a slip prints of a password, a name and the note: which codes paper
// cannot show, the password's characters with a visible mark for a space, and
// its lines of groups when it is too long for one.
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

// The password's lines as printed, in UTF-8: the whole password on one line
// when it has at most `cells` characters; otherwise groups of four separated
// by a blank cell, as many whole groups to a line as `cells` holds. A space of
// the password is shown as U+2423 (an open box), never as a blank.
std::vector<std::string> passwordLines(std::string_view password, int cells);

// `note` with every "{name}" replaced by `name`.
std::string noteFor(std::string_view note, std::string_view name);

} // namespace keswold::slips
