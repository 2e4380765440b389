// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/clipboard_guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <sodium.h>

namespace keswold {
namespace {

class QtClearTimer : public ClearTimer {
  public:
    QtClearTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (expired)
                expired();
        });
    }
    void start(std::chrono::milliseconds delay) override { timer_.start(delay); }
    void stop() override { timer_.stop(); }

  private:
    QTimer timer_;
};

} // namespace

ClipboardGuard::ClipboardGuard(QObject* parent) : QObject(parent) {
    setTimer(std::make_unique<QtClearTimer>());
    // Quitting may skip our destructor when the guard outlives the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ClipboardGuard::clearIfOurs);
}

ClipboardGuard::~ClipboardGuard() {
    clearIfOurs();
}

void ClipboardGuard::setTimer(std::unique_ptr<ClearTimer> timer) {
    timer_ = std::move(timer);
    timer_->expired = [this] { clearIfOurs(); };
}

void ClipboardGuard::copy(const QString& secret) {
    auto* data = new QMimeData;
    data->setText(secret);
    // KDE's clipboard manager (and others that follow it) keeps no history
    // of data marked so.
    data->setData("x-kde-passwordManagerHint", "secret");
    QGuiApplication::clipboard()->setMimeData(data);
    // The clipboard has let go of what we lent before, if anything.
    forgetLentText();
    lent_ = data;
    lentText_ = secret;
    timer_->start(delay_);
}

void ClipboardGuard::clearIfOurs() {
    timer_->stop();
    if (lent_ && qGuiApp) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->mimeData() == lent_)
            clipboard->clear();
    }
    lent_ = nullptr;
    forgetLentText();
}

// Wipes the lent characters when nothing else holds them any more. A copy
// still held elsewhere (the clipboard keeps our data while another program's
// is on show, on Wayland) is left alone: it belongs to Qt now.
void ClipboardGuard::forgetLentText() {
    if (!lentText_.isEmpty() && lentText_.isDetached())
        sodium_memzero(lentText_.data(),
                       static_cast<std::size_t>(lentText_.size()) * sizeof(QChar));
    lentText_.clear();
}

} // namespace keswold
