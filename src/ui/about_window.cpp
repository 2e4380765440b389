// SPDX-License-Identifier: GPL-3.0-or-later

// frmAbout: a plain bordered rectangle holding one picture box. The picture
// box sits 16 pixels above the client area, so the top of the picture is
// never seen, and it is a little larger than the client area on the right and
// at the bottom.
#include "ui/about_window.h"

#include "ui/pictures.h"
#include "ui/twips.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace keswold {
namespace {

constexpr int kBorder = 1;
const QSize kClientSize(pixels(6195), pixels(2280));
const QRect kPictureGeometry(pixels(0), pixels(-240), pixels(6255), pixels(2535));
const QColor kPictureBackground(0, 66, 99);

void fillWith(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

} // namespace

AboutWindow::AboutWindow(QWidget* owner) : QDialog(owner) {
    setObjectName("frmAbout");
    setWindowTitle({});
    // No title bar, no system menu and no buttons: only the one-line border
    // that paintEvent draws.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kClientSize.width() + 2 * kBorder, kClientSize.height() + 2 * kBorder);

    auto* client = new QWidget(this);
    client->setObjectName("client");
    client->setGeometry(QRect(QPoint(kBorder, kBorder), kClientSize));
    fillWith(client, Qt::black);

    picture_ = new QLabel(client);
    picture_->setObjectName("Picture1");
    picture_->setGeometry(kPictureGeometry);
    fillWith(picture_, kPictureBackground);
    picture_->setFrameShape(QFrame::NoFrame);
    picture_->setMargin(0);
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->setPixmap(picture(":/images/about.png", devicePixelRatioF()));
    picture_->installEventFilter(this);

    keepAboveOwner();
}

// Parented to its owner, it is transient for the owner's window, which Qt
// tells the compositor (xdg_toplevel.set_parent on Wayland); most desktops
// then keep it above. Some (sway) still raise the owner when it is clicked,
// hiding the one window that takes input behind the one that does not. The
// click gives the owner the focus, and this brings the About window back.
void AboutWindow::keepAboveOwner() {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (!focused || focused == windowHandle() || !isVisible() ||
            QGuiApplication::modalWindow() != windowHandle())
            return;
        if (QGuiApplication::platformName().startsWith("wayland")) {
            // Wayland has no request to raise a window, and a compositor may
            // only mark it urgent when asked to activate it; a window mapped
            // anew goes on top and takes the focus.
            hide();
            show();
        } else {
            raise();
            activateWindow();
        }
    });
}

void AboutWindow::showFor(QWidget* owner) {
    AboutWindow about(owner);
    about.setWindowModality(Qt::ApplicationModal);
    about.centreOnScreen();
    // A loop of our own rather than exec(), which would end when the window
    // is hidden to be shown again on top (keepAboveOwner()).
    QEventLoop loop;
    connect(&about, &QDialog::finished, &loop, &QEventLoop::quit);
    about.show();
    loop.exec(QEventLoop::DialogExec);
}

void AboutWindow::centreOnScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Moving it here also keeps QDialog from centring it on its owner.
    move(screen->availableGeometry().center() - rect().center());
}

void AboutWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, kBorder));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
    // Only a click closes it: QDialog's own Escape is switched off. Closing
    // through the window manager (Alt+F4 and the like) still works.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picture_)
        return QDialog::eventFilter(watched, event);
    // A click is a press and a release of the same button over the picture;
    // any button will do.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pressed_ = static_cast<QMouseEvent*>(event)->button();
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool click =
            mouse->button() == pressed_ && picture_->rect().contains(mouse->position().toPoint());
        pressed_ = Qt::NoButton;
        if (click)
            accept();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace keswold
