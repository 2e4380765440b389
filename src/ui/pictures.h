// The program's built-in pictures, in the copy that suits the screen.
#pragma once

#include <QPixmap>
#include <QString>

namespace keswold {

// The picture at `path` (a resource such as ":/images/about.png"). On a screen
// of more than one device pixel per pixel, its "@2x" copy, which draws at the
// same size with twice the detail.
QPixmap picture(const QString& path, qreal devicePixelRatio);

} // namespace keswold
