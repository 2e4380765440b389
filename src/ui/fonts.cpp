// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/fonts.h"

#include <QStringList>

namespace keswold {

void registerFontSubstitutes() {
    QFont::insertSubstitutions("Verdana", QStringList{"DejaVu Sans"});
    // Where no face has either name, OCRA is tried first and DejaVu Sans Mono after it.
    QFont::insertSubstitutions("OCR A Extended", QStringList{"OCRA", "DejaVu Sans Mono"});
}

namespace {

QFont regularFont(const QString& family, double points) {
    QFont font(family);
    font.setPointSizeF(points);
    // The weight is set explicitly to Normal.
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

QFont windowFont() {
    return regularFont("Verdana", 8.25);
}
QFont fieldFont() {
    return regularFont("OCR A Extended", 9.75);
}

} // namespace keswold
