#include "ui/clipboard_guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace keswold {

ClipboardGuard::ClipboardGuard(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(kClearDelay);
    connect(&timer_, &QTimer::timeout, this, &ClipboardGuard::clearIfOurs);
    // Quitting may skip our destructor when the guard outlives the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ClipboardGuard::clearIfOurs);
}

ClipboardGuard::~ClipboardGuard() {
    clearIfOurs();
}

void ClipboardGuard::copy(const QString& secret) {
    auto* data = new QMimeData;
    data->setText(secret);
    // KDE's clipboard manager (and others that follow it) keeps no history
    // of data marked so.
    data->setData("x-kde-passwordManagerHint", "secret");
    QGuiApplication::clipboard()->setMimeData(data);
    lent_ = data;
    timer_.start();
}

void ClipboardGuard::clearIfOurs() {
    timer_.stop();
    if (!lent_ || !qGuiApp)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->mimeData() == lent_)
        clipboard->clear();
    lent_ = nullptr;
}

} // namespace keswold
