// SPDX-License-Identifier: GPL-3.0-or-later

// How password bytes are turned into characters on screen and into words for
// a screen reader. Passwords are bytes of the Windows-1252 character set; the
// list shows every byte as a visible glyph of its own, so control codes
// become the Unicode control pictures.
#pragma once

#include <QString>

#include <string_view>

namespace keswold {

// The Unicode character of a Windows-1252 byte; bytes that Windows-1252
// leaves unassigned map to the Latin-1 control of the same code.
QChar unicodeOfByte(unsigned char byte);

// The bytes as Unicode text, character for character.
QString unicodeText(std::string_view bytes);

// The bytes as the list shows them: control codes 0-31 and 127 as their
// control pictures (U+2400 onwards, U+2421 for 127), everything else as
// unicodeOfByte. The list draws its own pictures for the control pictures
// and for the characters that faces do not show apart (see
// ui/control_pictures.h).
QString visibleText(std::string_view bytes);

// The bytes as a screen reader should say them: the characters themselves,
// except that each character a reader would pass over as blank (the control
// codes, space, no-break space, soft hyphen) is spelled out by its name as a
// word of its own. Since every real space is named, a space in the result
// only ever separates words: "a b\0" reads "a space b null".
QString spokenText(std::string_view bytes);

} // namespace keswold
