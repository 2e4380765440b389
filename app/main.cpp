#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Keswold");
    QApplication::setOrganizationName("Dunmarrow");
    QApplication::setStyle("Fusion");
    keswold::MainWindow window;
    window.show();
    return app.exec();
}
