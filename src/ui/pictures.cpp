// The program's built-in pictures, in the copy that suits the screen.
#include "ui/pictures.h"

#include <QFileInfo>

namespace keswold {

QPixmap picture(const QString& path, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        const QFileInfo info(path);
        QPixmap sharp(info.path() + "/" + info.completeBaseName() + "@2x." + info.suffix());
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(path);
}

} // namespace keswold
