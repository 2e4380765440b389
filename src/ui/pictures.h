// SPDX-License-Identifier: GPL-3.0-or-later

// The program's built-in pictures, in the copy that suits the screen.
#pragma once

#include <QPixmap>
#include <QString>

namespace keswold {

// The picture at `path` (a resource such as ":/images/about.png") for a
// screen of `devicePixelRatio` device pixels per pixel: it draws at the plain
// picture's size, with its device pixels taken from the "@2x" copy where there
// is one and the ratio is above 1. At ratios other than 1 and 2 the source is
// scaled smoothly to the screen's own pixels, so that drawing it does not
// scale it again (which Qt does without smoothing).
QPixmap picture(const QString& path, qreal devicePixelRatio);

} // namespace keswold
