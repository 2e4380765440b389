// SPDX-License-Identifier: GPL-3.0-or-later

#include "slips/slip_layout.h"

#include <algorithm>
#include <cmath>

namespace keswold::slips {

// Every position is fixed by the parts; only the password size varies. Sizes are tried from the
// largest down in 0.5-point steps, and the first that passes wins.
std::optional<SlipLayout> layoutSlip(const SlipParts& parts,
                                     const std::function<bool(const LineCells&, int)>& fits) {
    SlipLayout layout;
    layout.qrTop = parts.title;
    layout.nameTop = parts.title;
    layout.passwordTop = parts.title + parts.name;
    // The password's label takes one line of 7 × 1.2 = 8.4 points above its first line.
    layout.firstLine = layout.passwordTop + kLabelSize * kLineSpacing;
    layout.noteTop = parts.height - parts.note;
    // Twice the gap above the note, which stands apart from the password.
    const double passwordBottom = layout.noteTop - (parts.note > 0 ? 2 * kGap : 0);
    layout.column = parts.width - kQrSide - kQrGap;
    const double room = passwordBottom - layout.firstLine;
    // Lines whose top is above the QR code's bottom are beside it.
    const double besideQr = layout.qrTop + kQrSide - layout.firstLine;
    for (double size = kPasswordSize; size >= kLeastPasswordSize; size -= 0.5) {
        const double leading = size * kPasswordLeading;
        const int lines = static_cast<int>(std::floor(room / leading));
        const double advance = parts.monoAdvance * size;
        const LineCells cells{
            .narrow = static_cast<int>(std::floor(layout.column / advance)),
            .narrowLines = std::max(0, static_cast<int>(std::ceil(besideQr / leading))),
            .wide = static_cast<int>(std::floor(parts.width / advance)),
        };
        // Sizes are skipped when there is no whole line of room, when the column cannot hold one
        // character, or when fits rejects them.
        if (lines < 1 || cells.narrow < 1 || !fits(cells, lines))
            continue;
        layout.passwordSize = size;
        layout.leading = leading;
        layout.lines = lines;
        layout.cells = cells;
        return layout;
    }
    return std::nullopt;
}

} // namespace keswold::slips
