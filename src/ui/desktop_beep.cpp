// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/desktop_beep.h"

#include "bell/sound_theme_bell.h"
#include "bell/system_bell.h"

#include <QApplication>
#include <QLoggingCategory>

#include <memory>

namespace keswold {
namespace {

// The threshold QtWarningMsg keeps the qCDebug lines below silent unless the category is turned
// on, for example through QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(beepLog, "keswold.beep", QtWarningMsg)

// Qt's Wayland plugin leaves QApplication::beep() silent up to Qt 6.8. The
// bell and the sound theme are reached at the first beep, not at start-up.
class WaylandBeep {
  public:
    void operator()() {
        // The compositor is asked at most once per WaylandBeep; if the connection fails,
        // systemBell_ stays null and every later beep goes straight to the sound theme.
        if (!askedCompositor_) {
            askedCompositor_ = true;
            systemBell_ = SystemBell::connect();
            if (!systemBell_)
                qCDebug(beepLog) << "the compositor offers no xdg_system_bell_v1";
        }
        if (systemBell_) {
            if (systemBell_->ring()) {
                qCDebug(beepLog) << "rang the compositor's system bell";
                return;
            }
            // A bell that fails to ring is dropped for good, because askedCompositor_ stays true;
            // this beep and all later ones fall through to the sound theme.
            systemBell_.reset();
        }
        const std::string problem =
            playSoundThemeBell(QGuiApplication::applicationDisplayName().toStdString(),
                               QGuiApplication::desktopFileName().toStdString());
        // An empty string means the bell played; any other text is the reason it failed.
        if (problem.empty())
            qCDebug(beepLog) << "played the sound theme's bell-window-system";
        else
            qCDebug(beepLog) << "the sound theme's bell failed:" << problem.c_str();
    }

  private:
    bool askedCompositor_ = false;
    std::unique_ptr<SystemBell> systemBell_;
};

} // namespace

MainWindow::Beep desktopBeep() {
    // The shared_ptr lets every copy of the returned std::function share one WaylandBeep and its
    // connection state. The unique_ptr member alone would make the lambda move-only.
    auto wayland = std::make_shared<WaylandBeep>();
    return [wayland] {
        // The platform is checked at each beep, not once when the beep is made.
        if (QGuiApplication::platformName().startsWith("wayland")) {
            (*wayland)();
            return;
        }
        QApplication::beep();
        qCDebug(beepLog) << "Qt's beep on" << QGuiApplication::platformName();
    };
}

} // namespace keswold
