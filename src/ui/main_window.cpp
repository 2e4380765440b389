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
      passwords_(new PasswordListModel(this)) {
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
    return {chkUpper_, chkLower_, chkNumeric_, chkSymbols_, chkExtended_};
}

} // namespace keswold
