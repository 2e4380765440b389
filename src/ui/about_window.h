// SPDX-License-Identifier: GPL-3.0-or-later

// frmAbout: the borderless picture window that About shows, closed by a click
// anywhere on it.
#pragma once

#include <QDialog>

class QLabel;

namespace keswold {

class AboutWindow : public QDialog {
  public:
    explicit AboutWindow(QWidget* owner);

    // Builds a new About window, centres it on the owner's screen and shows
    // it modally; returns once it has been closed.
    static void showFor(QWidget* owner);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void centreOnScreen();
    void keepAboveOwner();

    QLabel* picture_ = nullptr;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

} // namespace keswold
