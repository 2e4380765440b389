// Pictures drawn from the sharpest source there is. Some pictures come with
// a double-size copy ("banner@2x.jpg" beside "banner.jpg") for screens that
// have more than one device pixel to each of the window's pixels.
#pragma once

#include <QPixmap>
#include <QString>

class QLabel;

namespace keswold {

// The picture at `path` for a screen of `ratio` device pixels per pixel: as
// large as the plain picture in the window's pixels, its device pixels taken
// from the double-size copy where there is one and the ratio is above 1, and
// scaled smoothly where the source does not match the ratio exactly.
QPixmap pictureForRatio(const QString& path, qreal ratio);

// Shows the picture at `path` on `label`, and draws it afresh whenever the
// label comes to be painted at another ratio (as on a move to a screen of
// another density).
void showSharp(QLabel* label, const QString& path);

} // namespace keswold
