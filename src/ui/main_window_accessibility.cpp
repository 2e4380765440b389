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
    passwordsFrame_->setAccessibleName("Passwords");
    charactersFrame_->setAccessibleName("Characters");
    optionsFrame_->setAccessibleName("Options");
    bannerPicture_->setAccessibleName("Dunmarrow Keswold banner");
    passwordList_->setAccessibleName("Generated passwords");
    lengthField_->setAccessibleName("Length");
    countField_->setAccessibleName("Passwords");
    seedField_->setAccessibleName("Seed");

    // The labels carry no access key, so this adds no shortcut; it tells
    // readers which field each label belongs to.
    lengthLabel_->setBuddy(lengthField_);
    countLabel_->setBuddy(countField_);

    for (QWidget* widget : centralWidget()->findChildren<QWidget*>()) {
        if (!widget->toolTip().isEmpty())
            widget->setAccessibleDescription(widget->toolTip());
    }
}

} // namespace keswold
