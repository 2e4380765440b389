// SPDX-License-Identifier: GPL-3.0-or-later

// keswold: the desktop program. The process is closed to others first, then
// the main window is shown.
#include "process/startup.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char* argv[]) {
    const std::string problem = keswold::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Keswold");
    QApplication::setOrganizationName("Dunmarrow");
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.dunmarrow.keswold");
    QApplication::setStyle("Fusion");
    if (!problem.empty()) {
        std::fprintf(stderr, "keswold: %s\n", problem.c_str());
        QMessageBox::critical(nullptr, "Keswold", QString::fromStdString(problem));
        return 1;
    }
    keswold::MainWindow window;
    window.show();
    return app.exec();
}
