// How the options keep each other consistent while the user edits them.
#include "ui/main_window.h"

#include <QPushButton>

namespace keswold {

void MainWindow::connectInterlocks() {
    connect(cmdGenerate_, &QPushButton::clicked, this, &MainWindow::GeneratePasswords);
}

} // namespace keswold
