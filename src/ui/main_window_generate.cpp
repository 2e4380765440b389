// Generate: the window hands its options to the Generate procedure and shows
// the batch, or beeps when it is refused.
#include "ui/main_window.h"

#include "generator/generate.h"
#include "ui/password_list_model.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace keswold {

GenerateOptions MainWindow::generateOptions() const {
    const auto ticked = [](const QCheckBox* box) { return box->checkState() != Qt::Unchecked; };
    return {
        .lengthText = lengthField_->text().toStdString(),
        .countText = countField_->text().toStdString(),
        .seedText = seedField_->text().toStdString(),
        .classes = {ticked(upperBox_), ticked(lowerBox_), ticked(numericBox_), ticked(symbolsBox_),
                    ticked(extendedBox_)},
        .useAll = ticked(useAllBox_),
        .seeding = seedOption_->isChecked() ? Seeding::Seed : Seeding::Timer,
    };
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

} // namespace keswold
