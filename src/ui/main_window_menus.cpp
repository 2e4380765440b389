// The menu bar: File, Exit and About.
#include "ui/main_window.h"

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

void MainWindow::connectMenus() {}

} // namespace keswold
