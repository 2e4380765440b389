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
        .lengthText = txtLength_->text().toStdString(),
        .countText = txtTotalPasswords_->text().toStdString(),
        .seedText = txtSeed_->text().toStdString(),
        .classes = {ticked(chkUpper_), ticked(chkLower_), ticked(chkNumeric_), ticked(chkSymbols_),
                    ticked(chkExtended_)},
        .useAll = ticked(chkAllChars_),
        .seeding = optSeed_->isChecked() ? Seeding::Seed : Seeding::Timer,
    };
}

void MainWindow::GeneratePasswords() {
    auto batch = generatePasswords(generateOptions(), [this](const std::string& seedText) {
        txtSeed_->setText(QString::fromStdString(seedText));
        // The old batch goes before the new one is made, so that the two are
        // never in memory together.
        passwords_->replace({});
    });
    if (!batch) {
        beep_();
        return;
    }
    passwords_->replace(std::move(batch->passwords));
}

} // namespace keswold
