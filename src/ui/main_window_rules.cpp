// SPDX-License-Identifier: GPL-3.0-or-later

// How the options keep each other consistent while the user edits them:
// Generate needs a character to draw from, "Use All" locks the class boxes,
// the seed field belongs to Seed mode, and the length field always holds a
// whole number. Also what the options say, read afresh from the controls.
#include "ui/main_window.h"

#include "text/length_field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace keswold {
namespace {

// A box that counts for Generate: ticked, or in the third, partly ticked state.
bool counts(const QCheckBox* box) {
    return box->checkState() != Qt::Unchecked;
}

// Only a full tick of "Use All" locks the class boxes.
bool fullyTicked(const QCheckBox* box) {
    return box->checkState() == Qt::Checked;
}

} // namespace

void MainWindow::connectRules() {
    for (QCheckBox* box : classBoxes())
        connect(box, &QCheckBox::clicked, this, &MainWindow::applyGenerateRule);
    connect(useAllBox_, &QCheckBox::clicked, this, [this] {
        applyGenerateRule();
        // The class boxes keep their ticks while they are locked.
        const bool locked = fullyTicked(useAllBox_);
        for (QCheckBox* box : classBoxes())
            box->setEnabled(!locked);
    });

    // The seed field is only for Seed mode; it keeps its text while disabled.
    connect(seedOption_, &QRadioButton::clicked, this, [this] { seedField_->setEnabled(true); });
    connect(timerOption_, &QRadioButton::clicked, this, [this] { seedField_->setEnabled(false); });

    connect(lengthField_, &QLineEdit::textChanged, this, &MainWindow::normaliseLength);
}

std::array<QCheckBox*, 5> MainWindow::classBoxes() const {
    return {upperBox_, lowerBox_, numericBox_, symbolsBox_, extendedBox_};
}

GenerateOptions MainWindow::generateOptions() const {
    return {
        .lengthText = lengthField_->text().toStdString(),
        .countText = countField_->text().toStdString(),
        .seedText = seedField_->text().toStdString(),
        .classes = {counts(upperBox_), counts(lowerBox_), counts(numericBox_), counts(symbolsBox_),
                    counts(extendedBox_)},
        .useAll = counts(useAllBox_),
        .seeding = seedOption_->isChecked() ? Seeding::Seed : Seeding::Timer,
        .policy = {}, // the window offers no policy
    };
}

void MainWindow::applyGenerateRule() {
    const GenerateOptions options = generateOptions();
    generateButton_->setEnabled(canGenerate(options.classes, options.useAll));
}

void MainWindow::normaliseLength() {
    // Rewriting the text raises this handler once more from inside setText.
    // That pass finds the text normal and writes nothing, unless the field's
    // two-character limit cut the rewrite ("0.5" kept as "0."), in which case
    // one more pass makes it "0".
    const QString text = lengthField_->text();
    const QString normal = QString::fromStdString(normalLengthText(text.toStdString()));
    if (normal == text)
        return;
    lengthField_->setText(normal);
    // An emptied field shows its 0 selected, so the next key replaces it.
    if (text.isEmpty())
        lengthField_->setSelection(0, 1);
}

} // namespace keswold
