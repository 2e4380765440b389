// Lends a secret to the clipboard for a short while: marked for clipboard
// managers as a password, and taken back after a delay or when the guard
// goes, unless something else has been copied over it by then.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QMimeData;

namespace keswold {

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

    void setClearDelay(std::chrono::milliseconds delay) { timer_.setInterval(delay); }

  private:
    // The clipboard owns our data. On X11 it deletes it as soon as anything
    // replaces it, and this turns null; on Wayland it keeps it while another
    // program's data is on show, so clearing compares with what is shown.
    QPointer<QMimeData> lent_;
    QTimer timer_;
};

} // namespace keswold
