// The menu bar: File, Exit and About.
#include "ui/main_window.h"

#include "ui/about_window.h"

#include <QMenuBar>

namespace keswold {

void MainWindow::createMenus() {
    mnu_file_ = menuBar()->addMenu("File");
    mnu_file_->setObjectName("mnu_file");
    mnu_file_exit_ = mnu_file_->addAction("Exit");
    mnu_file_exit_->setObjectName("mnu_file_exit");
    mnu_about_ = menuBar()->addAction("About");
    mnu_about_->setObjectName("mnu_about");
}

void MainWindow::connectMenus() {
    // Closing the main window, by this or any other route, is the end of the
    // program: it is the last window, so the application quits, saving nothing.
    connect(mnu_file_exit_, &QAction::triggered, this, &QWidget::close);
    connect(mnu_about_, &QAction::triggered, this, [this] { AboutWindow::showFor(this); });
}

} // namespace keswold
