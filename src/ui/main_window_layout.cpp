// SPDX-License-Identifier: GPL-3.0-or-later

// Where the main window's controls sit and how they look: the positions in
// twips, the fixed window size, the fonts and the flat blue-and-white style.
#include "ui/main_window.h"

#include "ui/fonts.h"
#include "ui/password_list_view.h"
#include "ui/twips.h"

#include <QLineEdit>
#include <QMenuBar>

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

} // namespace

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
        // The selected entry inverted, so that it stands out from the list.
        "QListView#lstPasswords { selection-background-color: white;"
        "  selection-color: rgb(44, 116, 182); }"
        "QLabel#Picture1 { border: 1px solid palette(dark); background: palette(base); }");
}

} // namespace keswold
