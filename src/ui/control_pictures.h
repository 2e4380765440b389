// Pictures of the control codes 0-31 and 127, drawn by the program itself:
// no installed face has the Unicode control pictures, and without them a
// tab or an escape in the list would look like a space.
#pragma once

#include <QPointF>

class QColor;
class QPainter;

namespace keswold {

// True for the characters that stand for control codes in the list's text:
// U+2400 to U+241F for codes 0-31 and U+2421 for 127.
bool isControlPicture(char16_t c);

// Draws the picture of control picture `c` (see isControlPicture) in one
// character cell `width` wide whose text baseline runs through `baseline`:
// the code's abbreviation (NUL, ESC, DEL...) in small block letters, two on
// top and one below to the right. It stands on the baseline and keeps
// inside the cell.
void drawControlPicture(QPainter& painter, QPointF baseline, qreal width, char16_t c,
                        const QColor& color);

} // namespace keswold
