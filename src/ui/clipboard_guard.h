// SPDX-License-Identifier: GPL-3.0-or-later

// Lends a secret to the clipboard for a short while: marked for clipboard
// managers as a password, and taken back after a delay or when the guard
// goes, unless something else has been copied over it by then.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QMimeData;

namespace keswold {

// Tells the guard that its delay is over. The guard's own runs on a QTimer;
// a test may give it one that it drives itself.
class ClearTimer {
  public:
    virtual ~ClearTimer() = default;
    // Calls `expired` once, `delay` from now, unless started again or
    // stopped before then.
    virtual void start(std::chrono::milliseconds delay) = 0;
    virtual void stop() = 0;

    std::function<void()> expired;
};

class ClipboardGuard : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kClearDelay{30'000};

    explicit ClipboardGuard(QObject* parent = nullptr);
    // Takes the secret back, as at the end of the delay.
    ~ClipboardGuard() override;

    // Puts `secret` on the clipboard as plain text and restarts the delay.
    void copy(const QString& secret);

    // Empties the clipboard if it still holds what copy() put there.
    void clearIfOurs();

    void setClearDelay(std::chrono::milliseconds delay) { delay_ = delay; }
    void setTimer(std::unique_ptr<ClearTimer> timer);

  private:
    void forgetLentText();

    // The clipboard owns our data. On X11 it deletes it as soon as anything
    // replaces it, and this turns null; on Wayland it keeps it while another
    // program's data is on show, so clearing compares with what is shown.
    QPointer<QMimeData> lent_;
    // Shares the characters with the data lent, so that they can be wiped
    // once the clipboard has let go of them.
    QString lentText_;
    std::chrono::milliseconds delay_ = kClearDelay;
    std::unique_ptr<ClearTimer> timer_;
};

} // namespace keswold
