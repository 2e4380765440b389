// How the options keep each other consistent while the user edits them.
#include "ui/main_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace keswold {

void MainWindow::connectInterlocks() {
    connect(cmdGenerate_, &QPushButton::clicked, this, &MainWindow::GeneratePasswords);

    // The seed field is only for Seed mode; it keeps its text while disabled.
    connect(optSeed_, &QRadioButton::clicked, this, [this] { txtSeed_->setEnabled(true); });
    connect(optTimer_, &QRadioButton::clicked, this, [this] { txtSeed_->setEnabled(false); });
}

} // namespace keswold
