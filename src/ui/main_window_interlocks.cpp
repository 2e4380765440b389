// How the options keep each other consistent while the user edits them:
// Generate needs a character to draw from, "Use All" locks the class boxes,
// the seed field belongs to Seed mode, and the length field always holds a
// whole number.
#include "ui/main_window.h"

#include "text/length_field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace keswold {

void MainWindow::connectInterlocks() {
    connect(generateButton_, &QPushButton::clicked, this, &MainWindow::generateFromClick);

    for (QCheckBox* box : classBoxes())
        connect(box, &QCheckBox::clicked, this, &MainWindow::applyGenerateRule);
    connect(useAllBox_, &QCheckBox::clicked, this, [this] {
        applyGenerateRule();
        // Only a full tick locks the classes; their ticks stay as they were.
        const bool locked = useAllBox_->checkState() == Qt::Checked;
        for (QCheckBox* box : classBoxes())
            box->setEnabled(!locked);
    });

    // The seed field is only for Seed mode; it keeps its text while disabled.
    connect(seedOption_, &QRadioButton::clicked, this, [this] { seedField_->setEnabled(true); });
    connect(timerOption_, &QRadioButton::clicked, this, [this] { seedField_->setEnabled(false); });

    connect(lengthField_, &QLineEdit::textChanged, this, &MainWindow::normaliseLength);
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
