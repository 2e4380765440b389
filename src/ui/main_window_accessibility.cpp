// What assistive technology hears about the main window: a name for every
// control that says what it is, and each tooltip as its description.
#include "ui/main_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace keswold {

void MainWindow::describeForAssistiveTech() {
    // Buttons, check boxes and option buttons are named by their captions
    // already. The frames' brackets are decoration, and the fields' labels
    // end in a colon that a reader would pronounce.
    fraPasswords_->setAccessibleName("Passwords");
    fraUse_->setAccessibleName("Characters");
    fraOptions_->setAccessibleName("Options");
    picture_->setAccessibleName("Dunmarrow Keswold banner");
    lstPasswords_->setAccessibleName("Generated passwords");
    txtLength_->setAccessibleName("Length");
    txtTotalPasswords_->setAccessibleName("Passwords");
    txtSeed_->setAccessibleName("Seed");

    // The labels carry no access key, so this adds no shortcut; it tells
    // readers which field each label belongs to.
    lblHowManyChars_->setBuddy(txtLength_);
    lblNumPW1_->setBuddy(txtTotalPasswords_);

    for (QWidget* widget : centralWidget()->findChildren<QWidget*>()) {
        if (!widget->toolTip().isEmpty())
            widget->setAccessibleDescription(widget->toolTip());
    }
}

} // namespace keswold
