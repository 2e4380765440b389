// SPDX-License-Identifier: GPL-3.0-or-later

// The window's commands: Generate fills the list with a new batch, Save
// writes it to a file the user picks, File, Exit closes the program and About
// shows the About window.
#include "ui/main_window.h"

#include "export/password_file.h"
#include "export/save_folder.h"
#include "generator/generate.h"
#include "ui/about_window.h"
#include "ui/name_filters.h"
#include "ui/password_list_model.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <exception>
#include <new>

namespace keswold {

void MainWindow::connectActions() {
    connect(generateButton_, &QPushButton::clicked, this, &MainWindow::generateFromClick);
    connect(saveButton_, &QPushButton::clicked, this, &MainWindow::savePasswords);
    // Closing the main window, by this or any other route, is the end of the
    // program: it is the last window, so the application quits, saving nothing.
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    connect(aboutAction_, &QAction::triggered, this, [this] { AboutWindow::showFor(this); });
}

void MainWindow::GeneratePasswords() {
    auto batch = generatePasswords(generateOptions(), [this](const std::string& seedText) {
        seedField_->setText(QString::fromStdString(seedText));
        // The old batch goes before the new one is made, so that the two are
        // never in memory together.
        passwordModel_->replace({});
    });
    if (!batch) {
        beep_();
        return;
    }
    passwordModel_->replace(std::move(batch->passwords));
}

// No exception may reach Qt's event loop, which cannot pass one on and would
// end the program without a word.
void MainWindow::generateFromClick() {
    QString reason;
    try {
        GeneratePasswords();
        return;
    } catch (const std::bad_alloc&) {
        reason = "There is not enough memory for this many passwords.";
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        reason = "Unknown error";
    }
    // Whatever the failed Generate had made is gone; an empty list is the
    // one state that cannot be mistaken for the batch that was asked for.
    passwordModel_->replace({});
    QMessageBox::warning(this, windowTitle(),
                         QString("The passwords could not be generated.\n\n%1").arg(reason));
}

void MainWindow::savePasswords() {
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
    // The name field keeps what was typed last time, a whole path perhaps,
    // which Enter would save outside the folder the dialog shows. It gets the
    // last chosen file's name alone, so the two agree.
    if (lastSaveName_.isEmpty()) {
        if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit"))
            field->clear();
    } else {
        dialog->selectFile(lastSaveName_);
    }

    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;

    const QString path = dialog->selectedFiles().constFirst();
    lastSaveName_ = QFileInfo(path).fileName();
    const SaveResult result = SaveListToFile(path, passwordModel_->passwords());
    if (!result.saved)
        QMessageBox::warning(this, windowTitle(),
                             QString("The passwords could not be saved to \"%1\".\n\n%2")
                                 .arg(QDir::toNativeSeparators(path), result.reason));
}

} // namespace keswold
