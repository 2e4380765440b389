// SPDX-License-Identifier: GPL-3.0-or-later

// Where the parts of a slip go, the same on every slip of a batch: the title
// across the top, the QR code at the right below it, the name and the password
// left of the code, the note at the bottom; and the password's type size, the
// largest up to kPasswordSize at which every password of the batch fits.
#pragma once

#include "slips/slip_text.h"

#include <functional>
#include <optional>

namespace keswold::slips {

constexpr double kMm = 72 / 25.4;    // points in a millimetre
constexpr double kQrSide = 21 * kMm; // the symbol; its quiet zone is the blank around it
constexpr double kQrGap = 4 * kMm;   // between the QR code and the text left of it
constexpr double kGap = 4;           // between the title, the name, the password and the note
constexpr double kLineSpacing = 1.2; // a line's height over its type size
constexpr double kTitleSize = 10;    // points, bold
constexpr double kLabelSize = 7;     // "User name", "Password", "Note"
constexpr double kNameSize = 12;
constexpr double kPasswordSize = 18;
constexpr double kLeastPasswordSize = 6; // only the very longest need less than 14
constexpr double kPasswordLeading = 1.2;
constexpr double kNoteSize = 10;
constexpr int kNoteLines = 3; // a note longer than this at kNoteSize is set smaller

// The heights of a slip's parts, in points, the space inside its padding, and
// the advance of a character of the password's monospace face at one point.
struct SlipParts {
    double width = 0;
    double height = 0;
    double title = 0; // the title's line and the gap below it; 0 without one
    double name = 0;  // the label, the name's lines and the gap below; 0 without names
    double note = 0;  // the note's label and lines; 0 without a note
    double monoAdvance = 0;
};

// Distances from the top of the space inside the padding, in points.
struct SlipLayout {
    double qrTop = 0;
    double nameTop = 0;     // the name's label
    double passwordTop = 0; // the password's label
    double firstLine = 0;   // the top of the password's first line
    double noteTop = 0;     // the note's label
    double column = 0;      // the width left of the QR code
    double passwordSize = 0;
    double leading = 0;
    int lines = 0; // the most lines the password may take
    LineCells cells;
};

// The layout of `parts` with the largest password size, in half points from
// kPasswordSize down to kLeastPasswordSize, at which `fits` says every
// password of the batch takes at most `lines` lines of `cells`; nullopt when
// none does.
std::optional<SlipLayout> layoutSlip(const SlipParts& parts,
                                     const std::function<bool(const LineCells&, int)>& fits);

} // namespace keswold::slips
