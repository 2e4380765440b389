// SPDX-License-Identifier: GPL-3.0-or-later

// frmMain, built: its controls with their object names, texts and first
// states, the menu bar, the order Tab visits them in, and what assistive
// technology hears about each.
#include "ui/main_window.h"

#include "ui/desktop_beep.h"
#include "ui/enter_press.h"
#include "ui/fonts.h"
#include "ui/password_list_model.h"
#include "ui/password_list_view.h"
#include "ui/pictures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace keswold {
namespace {

// Gives a new control its name and tooltip.
template <typename Widget>
Widget* named(Widget* widget, const char* name, const QString& tip = {}) {
    widget->setObjectName(name);
    widget->setToolTip(tip);
    return widget;
}

QLineEdit* makeField(QWidget* parent, const char* name, const QString& text, int maxLength,
                     const QString& tip) {
    auto* field = named(new QLineEdit(text, parent), name, tip);
    field->setMaxLength(maxLength);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

} // namespace

MainWindow::MainWindow(Beep beep, QWidget* parent)
    : QMainWindow(parent), beep_(beep ? std::move(beep) : desktopBeep()),
      passwordModel_(new PasswordListModel(this)) {
    registerFontSubstitutes();
    createControls();
    createMenus();
    placeControls();
    applyLook();
    setKeyboardOrder();
    describeForAssistiveTech();

    connectRules();
    connectActions();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls() {
    setObjectName("frmMain");
    setWindowTitle("Keswold");
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/images/icon-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);

    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);

    bannerPicture_ = named(new QLabel(client), "Picture1", "Dunmarrow Keswold 2001 v2.0");
    bannerPicture_->setPixmap(picture(":/images/banner.jpg", devicePixelRatioF()));
    bannerPicture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    passwordsFrame_ = named(new QGroupBox("[ Passwords ]", client), "fraPasswords");
    passwordList_ = named(new PasswordListView(passwordModel_, passwordsFrame_), "lstPasswords",
                          "Generated Passwords");

    charactersFrame_ = named(new QGroupBox("[ Characters ]", client), "fraUse");
    upperBox_ =
        named(new QCheckBox("Uppercase", charactersFrame_), "chkUpper", "Use Uppercase Letters");
    lowerBox_ =
        named(new QCheckBox("Lowercase", charactersFrame_), "chkLower", "Use Lowercase Letters");
    numericBox_ = named(new QCheckBox("Numeric", charactersFrame_), "chkNumeric", "Use Numbers");
    // Created after chkNumeric so that it lies on top where the two overlap.
    symbolsBox_ = named(new QCheckBox("Symbols", charactersFrame_), "chkSymbols", "Use Symbols");
    extendedBox_ = named(new QCheckBox("Extended", charactersFrame_), "chkExtended",
                         "Use Extended Characters");
    useAllBox_ =
        named(new QCheckBox("Use All", charactersFrame_), "chkAllChars", "Use All Characters");
    upperBox_->setChecked(true);
    lowerBox_->setChecked(true);

    optionsFrame_ = named(new QGroupBox("[ Options ]", client), "fraOptions");
    lengthLabel_ = named(new QLabel("Length:", optionsFrame_), "lblHowManyChars");
    lengthField_ = makeField(optionsFrame_, "txtLength", "10", 2, "Length (in bytes) of passwords");
    countLabel_ = named(new QLabel("Passwords:", optionsFrame_), "lblNumPW1");
    countField_ =
        makeField(optionsFrame_, "txtTotalPasswords", "10", 4, "Number of passwords to generate");
    timerOption_ = named(new QRadioButton("Timer", optionsFrame_), "optTimer",
                         "Use timer to generate randomized numbers");
    seedOption_ = named(new QRadioButton("Seed", optionsFrame_), "optSeed",
                        "Generate random numbers based on a number you select");
    timerOption_->setChecked(true);
    seedField_ = makeField(optionsFrame_, "txtSeed", {}, 80, "Seed number");
    seedField_->setEnabled(false);

    generateButton_ =
        named(new QPushButton("Generate", client), "cmdGenerate", "Generate passwords");
    saveButton_ = named(new QPushButton("Save", client), "Command1", "Save passwords to file");
    // No default button: Enter presses a button only while it has the focus.
    for (QPushButton* button : {generateButton_, saveButton_}) {
        button->setAutoDefault(false);
        pressOnEnter(button);
    }
}

void MainWindow::createMenus() {
    fileMenu_ = menuBar()->addMenu("File");
    fileMenu_->setObjectName("mnu_file");
    exitAction_ = fileMenu_->addAction("Exit");
    exitAction_->setObjectName("mnu_file_exit");
    aboutAction_ = menuBar()->addAction("About");
    aboutAction_->setObjectName("mnu_about");
}

void MainWindow::setKeyboardOrder() {
    // The banner takes the focus first, showing no mark; Tab then runs
    // through the controls in this order, wrapping round at the end.
    bannerPicture_->setFocusPolicy(Qt::TabFocus);
    const QList<QWidget*> order = {bannerPicture_, useAllBox_,      numericBox_,  extendedBox_,
                                   symbolsBox_,    lowerBox_,       upperBox_,    countField_,
                                   seedField_,     seedOption_,     timerOption_, lengthField_,
                                   passwordList_,  generateButton_, saveButton_};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    bannerPicture_->setFocus();

    // The two seeding options are one stop: Tab reaches the selected one, and
    // the arrow keys move the selection between them.
    for (QRadioButton* option : {timerOption_, seedOption_}) {
        connect(option, &QRadioButton::toggled, this, [option](bool selected) {
            option->setFocusPolicy(selected ? Qt::StrongFocus : Qt::ClickFocus);
        });
    }
    seedOption_->setFocusPolicy(Qt::ClickFocus);
}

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
