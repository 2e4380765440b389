// The controls of the main window: what they are, where they sit, how they
// look, and the order in which Tab visits them.
#include "ui/main_window.h"

#include "ui/enter_press.h"
#include "ui/fonts.h"
#include "ui/password_delegate.h"
#include "ui/password_list_model.h"
#include "ui/password_list_view.h"
#include "ui/pictures.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace keswold {
namespace {

// Positions and sizes in twips, measured from the control's container (the
// client area, or the outer edge of the frame that holds the control).
struct Placement {
    const char* name;
    int left, top, width, height;
};

constexpr int kClientWidth = 7170;
constexpr int kClientHeight = 6060;

constexpr Placement kPlacements[] = {
    {"Picture1", 80, 0, 1565, 6000},
    {"fraPasswords", 1800, 0, 5280, 1860},
    {"lstPasswords", 105, 240, 5070, 1395},
    {"fraUse", 1800, 1920, 5280, 855},
    {"chkUpper", 120, 210, 1215, 255},
    {"chkLower", 1440, 210, 1215, 255},
    {"chkNumeric", 2760, 210, 1215, 255},
    {"chkSymbols", 3840, 210, 1215, 255},
    {"chkExtended", 120, 480, 1215, 255},
    {"chkAllChars", 1440, 480, 1095, 255},
    {"fraOptions", 1800, 2880, 5295, 2625},
    {"lblHowManyChars", 120, 240, 615, 255},
    {"txtLength", 120, 450, 2175, 285},
    {"lblNumPW1", 120, 840, 1095, 255},
    {"txtTotalPasswords", 120, 1050, 2175, 285},
    {"optTimer", 120, 1500, 795, 255},
    {"optSeed", 120, 1800, 1095, 255},
    {"txtSeed", 120, 2160, 5055, 285},
    {"cmdGenerate", 1800, 5600, 2175, 375},
    {"Command1", 4200, 5600, 2175, 375},
};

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
    passwordList_ =
        named(new PasswordListView(passwordsFrame_), "lstPasswords", "Generated Passwords");
    passwordList_->setModel(passwordModel_);
    passwordList_->setItemDelegate(new PasswordDelegate(passwordList_));
    passwordList_->setUniformItemSizes(true);
    passwordList_->setEditTriggers(QAbstractItemView::NoEditTriggers);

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

void MainWindow::placeControls() {
    for (const Placement& p : kPlacements) {
        auto* widget = findChild<QWidget*>(p.name);
        Q_ASSERT(widget);
        widget->setGeometry(pixels(p.left), pixels(p.top), pixels(p.width), pixels(p.height));
    }
    centralWidget()->setFixedSize(pixels(kClientWidth), pixels(kClientHeight));
    // Fixed size, with minimise and close but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(pixels(kClientWidth), pixels(kClientHeight) + menuBar()->sizeHint().height());
}

void MainWindow::applyLook() {
    setFont(windowFont());

    for (QWidget* field :
         std::initializer_list<QWidget*>{passwordList_, lengthField_, countField_, seedField_})
        field->setFont(fieldFont());

    // Frames carry their caption in the top border; the list and the fields
    // are white on blue; they and the picture have a thin flat border.
    centralWidget()->setStyleSheet(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 0; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        "  left: 6px; padding: 0 2px; color: black; top: 0px; }"
        "QLineEdit, QListView#lstPasswords { border: 1px solid #1b4f80;"
        "  background: rgb(44, 116, 182); color: white; }"
        "QLineEdit:disabled { color: rgb(200, 215, 235); }"
        "QLabel#Picture1 { border: 1px solid palette(dark); background: palette(base); }");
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

} // namespace keswold
