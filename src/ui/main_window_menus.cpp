// The menu bar: File, Exit and About.
#include "ui/main_window.h"

#include "ui/about_window.h"

#include <QMenuBar>

namespace keswold {

void MainWindow::createMenus() {
    fileMenu_ = menuBar()->addMenu("File");
    fileMenu_->setObjectName("mnu_file");
    exitAction_ = fileMenu_->addAction("Exit");
    exitAction_->setObjectName("mnu_file_exit");
    aboutAction_ = menuBar()->addAction("About");
    aboutAction_->setObjectName("mnu_about");
}

void MainWindow::connectMenus() {
    // Closing the main window, by this or any other route, is the end of the
    // program: it is the last window, so the application quits, saving nothing.
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    connect(aboutAction_, &QAction::triggered, this, [this] { AboutWindow::showFor(this); });
}

} // namespace keswold
