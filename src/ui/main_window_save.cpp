// Save: writing the list to a file the user picks.
#include "ui/main_window.h"

#include "export/password_file.h"
#include "export/save_folder.h"
#include "ui/name_filters.h"
#include "ui/password_list_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace keswold {

void MainWindow::connectSave() {
    connect(saveButton_, &QPushButton::clicked, this, &MainWindow::SavePasswords);
}

void MainWindow::SavePasswords() {
    // One dialog for the window's lifetime, set afresh at every Save, so that
    // what the user changed in it last time does not carry over.
    auto* dialog = findChild<QFileDialog*>("CmDialog1", Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new QFileDialog(this);
        dialog->setObjectName("CmDialog1");
        // Qt's own dialog rather than the desktop's, which tests cannot drive;
        // chosen before anything else is set, as Qt asks.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    dialog->setWindowTitle("Save Passwords");
    dialog->setDirectory(saveStartFolder(QCoreApplication::applicationDirPath()));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // An existing file is replaced without a question.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    // The second entry lists every file, with or without a dot in its name,
    // and leaves a typed "list.txt" alone where "*.*" would make it "list.*".
    setNameFilters(dialog, {{"csv files (*.csv)", "csv files (*.csv)"},
                            {"all files or custom (*.*)", "all files or custom (*)"}});

    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;

    const QString path = dialog->selectedFiles().constFirst();
    const SaveResult result = SaveListToFile(path, passwordModel_->passwords());
    if (!result.saved)
        QMessageBox::warning(this, windowTitle(),
                             QString("The passwords could not be saved to \"%1\".\n\n%2")
                                 .arg(QDir::toNativeSeparators(path), result.reason));
}

} // namespace keswold
