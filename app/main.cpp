#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Keswold");
    QApplication::setOrganizationName("Dunmarrow");
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.dunmarrow.Keswold");
    QApplication::setStyle("Fusion");
    keswold::MainWindow window;
    window.show();
    return app.exec();
}
