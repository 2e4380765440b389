/*
 * Keeps a label's picture matched to its device pixel ratio: showSharp attaches a RatioWatch to
 * the label, which sets the picture at once and then, before each paint, rebuilds it through
 * pictureForRatio only when the label's ratio differs from the last one seen.
 */
#include "ui/sharp_picture.h"

#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

namespace keswold {
namespace {

QString doubleSizePath(const QString& path) {
    const QFileInfo file(path);
    return file.path() + '/' + file.completeBaseName() + "@2x." + file.suffix();
}

// Lives on the label, and swaps its picture before a paint at a new ratio.
class RatioWatch : public QObject {
  public:
    RatioWatch(QLabel* label, QString path) : QObject(label), path_(std::move(path)) {
        // The picture is set before the filter is installed, so the label shows it from its first
        // paint.
        refresh(label);
        label->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            refresh(static_cast<QLabel*>(watched));
        // Returning false lets the label go on to paint as usual.
        return false;
    }

  private:
    void refresh(QLabel* label) {
        const qreal ratio = label->devicePixelRatioF();
        // ratio_ starts at 0, so the first refresh always sets a picture.
        if (ratio == ratio_)
            return;
        ratio_ = ratio;
        label->setPixmap(pictureForRatio(path_, ratio));
    }

    QString path_;
    qreal ratio_ = 0;
};

} // namespace

QPixmap pictureForRatio(const QString& path, qreal ratio) {
    QImage source(path);
    if (source.isNull())
        return {};
    const QSize device = (QSizeF(source.size()) * ratio).toSize();
    if (ratio > 1) {
        QImage large(doubleSizePath(path));
        if (!large.isNull())
            source = std::move(large);
    }
    if (source.size() != device)
        source = source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap picture = QPixmap::fromImage(std::move(source));
    picture.setDevicePixelRatio(ratio);
    return picture;
}

void showSharp(QLabel* label, const QString& path) {
    // The label is the watch's parent, so the watch is deleted with it.
    new RatioWatch(label, path);
}

} // namespace keswold
