// SPDX-License-Identifier: GPL-3.0-or-later

// Pictures of the characters that no face shows apart, drawn by the program
// itself: the control codes 0-31 and 127 (no installed face has the Unicode
// control pictures, and a tab or an escape would look like a space), the
// no-break space, the soft hyphen and the five codes Windows-1252 leaves
// unassigned (which faces show as a space, a hyphen and one box for all).
#pragma once

class QColor;
class QPainter;
class QRectF;

namespace keswold {

// True for the characters of the list's text that are drawn as pictures:
// U+2400 to U+241F and U+2421, which stand for the control codes 0-31 and
// 127, the no-break space U+00A0, the soft hyphen U+00AD, and the C1
// controls U+0081, U+008D, U+008F, U+0090 and U+009D, which the five
// unassigned codes stand for.
bool hasPicture(char16_t c);

// Draws the picture of `c` (see hasPicture) in its character cell, one
// character wide and one line of the face high: the code's abbreviation
// (NUL, ESC, DEL, NBSP, SHY) or, for an unassigned code, its two hex digits,
// in small block letters, two on top and the rest below, centred in the cell
// and inside it.
void drawPicture(QPainter& painter, const QRectF& cell, char16_t c, const QColor& color);

} // namespace keswold
