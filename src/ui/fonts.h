// SPDX-License-Identifier: GPL-3.0-or-later

// The faces the window asks for, and the free faces that stand in for them.
#pragma once

#include <QFont>

namespace keswold {

// Maps "Verdana" to DejaVu Sans and "OCR A Extended" to the OCR-A font
// where those faces are not installed. Safe to call more than once.
void registerFontSubstitutes();

// Verdana 8.25 pt: the window's own font.
QFont windowFont();
// OCR A Extended 9.75 pt: the list and the three number fields.
QFont fieldFont();

} // namespace keswold
