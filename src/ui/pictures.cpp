// SPDX-License-Identifier: GPL-3.0-or-later

// The program's built-in pictures, in the copy that suits the screen.
#include "ui/pictures.h"

#include <QFileInfo>
#include <QImage>

namespace keswold {

QPixmap picture(const QString& path, qreal devicePixelRatio) {
    QImage source(path);
    if (source.isNull())
        return {};
    // The target in device pixels is the plain picture's size times the ratio: a 100x50 picture at
    // 1.5 gives 150x75, and its 200x100 "@2x" copy, where there is one, is then scaled down to
    // that.
    const QSize device = (QSizeF(source.size()) * devicePixelRatio).toSize();
    if (devicePixelRatio > 1.0) {
        const QFileInfo info(path);
        QImage sharp(info.path() + "/" + info.completeBaseName() + "@2x." + info.suffix());
        if (!sharp.isNull())
            source = std::move(sharp);
    }
    // At ratio 1, and with the "@2x" copy at ratio 2, the sizes match and nothing is scaled.
    if (source.size() != device)
        source = source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap shown = QPixmap::fromImage(std::move(source));
    // This makes the pixmap draw at the plain picture's size.
    shown.setDevicePixelRatio(devicePixelRatio);
    return shown;
}

} // namespace keswold
