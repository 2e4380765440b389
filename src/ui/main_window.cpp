#include "ui/main_window.h"

#include "ui/fonts.h"
#include "ui/password_list_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>

namespace keswold {

MainWindow::MainWindow(Beep beep, QWidget* parent)
    : QMainWindow(parent), beep_(beep ? std::move(beep) : Beep(&QApplication::beep)),
      passwordModel_(new PasswordListModel(this)) {
    registerFontSubstitutes();
    createControls();
    createMenus();
    placeControls();
    applyLook();
    setKeyboardOrder();
    describeForAssistiveTech();

    connectInterlocks();
    connectSave();
    connectCopy();
    connectMenus();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() = default;

std::array<QCheckBox*, 5> MainWindow::classBoxes() const {
    return {upperBox_, lowerBox_, numericBox_, symbolsBox_, extendedBox_};
}

} // namespace keswold
