// Generate: a new batch of passwords from the options as they stand.
#include "ui/main_window.h"

#include "generator/batch.h"
#include "random/draw_source.h"
#include "text/numeric_text.h"
#include "ui/password_list_model.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace keswold {
namespace {

double fieldNumber(const QLineEdit* field) {
    return readNumber(field->text().toStdString());
}

} // namespace

void MainWindow::GeneratePasswords() {
    // A zero length or count is the only refusal; the length is tested first,
    // so both at zero give a single beep.
    if (fieldNumber(txtLength_) == 0 || fieldNumber(txtTotalPasswords_) == 0) {
        beep_();
        return;
    }

    const std::string seedText = textForm(fieldNumber(txtSeed_));
    txtSeed_->setText(QString::fromStdString(seedText));

    // The old batch goes before the new one is made, so that the two are
    // never in memory together.
    passwords_->replace({});

    // Seed mode repeats its batch for the same seed. Timer mode takes a fresh
    // key from the system's secure source every time: the time of day alone
    // would leave too few possible batches to keep them secret.
    DrawSource source(optSeed_->isChecked() ? DrawSource::seedKey(seedText)
                                            : DrawSource::systemKey());

    const int count = roundToInt16(fieldNumber(txtTotalPasswords_));
    const int length = roundToInt16(fieldNumber(txtLength_));
    const AllowedCodes allowed =
        chkAllChars_->checkState() != Qt::Unchecked ? everyCode() : allowedCodes(classChoice());
    passwords_->replace(makeBatch(count, length, allowed, source));
}

} // namespace keswold
