// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/control_pictures.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace keswold {
namespace {

// The abbreviations that the Unicode control pictures show.
constexpr std::string_view kNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",
};

// The name of picture `c`, or an empty one for a character without.
std::string_view pictureName(char16_t c) {
    if (c >= 0x2400 && c < 0x2420)
        return kNames[c - 0x2400];
    switch (c) {
    case 0x2421:
        return "DEL";
    case 0xA0:
        return "NBSP";
    case 0xAD:
        return "SHY";
    // The unassigned codes have no name a reader would know: their number.
    case 0x81:
        return "81";
    case 0x8D:
        return "8D";
    case 0x8F:
        return "8F";
    case 0x90:
        return "90";
    case 0x9D:
        return "9D";
    default:
        return {};
    }
}

// Block letters three dots wide and five high, one row of three bits per
// line from the top, the leftmost dot in the highest bit: just the letters
// and digits that the abbreviations use.
constexpr int kDotsWide = 3;
constexpr int kDotsHigh = 5;
// They are drawn seven dots high, the second and fourth rows twice: taller
// letters read better at 96 dpi, where a dot is one pixel, and two rows of
// them still fit in a line of the list's face.
constexpr int kDrawnRows[] = {0, 1, 1, 2, 3, 3, 4};
constexpr int kDrawnHigh = std::size(kDrawnRows);

struct Letter {
    char letter;
    std::uint16_t dots;
};
constexpr Letter kLetters[] = {
    {'A', 0b010'101'111'101'101}, {'B', 0b110'101'110'101'110}, {'C', 0b011'100'100'100'011},
    {'D', 0b110'101'101'101'110}, {'E', 0b111'100'110'100'111}, {'F', 0b111'100'110'100'100},
    {'G', 0b011'100'101'101'011}, {'H', 0b101'101'111'101'101}, {'I', 0b111'010'010'010'111},
    {'K', 0b101'101'110'101'101}, {'L', 0b100'100'100'100'111}, {'M', 0b101'111'111'101'101},
    {'N', 0b110'101'101'101'101}, {'O', 0b010'101'101'101'010}, {'P', 0b110'101'110'100'100},
    {'Q', 0b010'101'101'110'011}, {'R', 0b110'101'110'101'101}, {'S', 0b011'100'010'001'110},
    {'T', 0b111'010'010'010'010}, {'U', 0b101'101'101'101'111}, {'V', 0b101'101'101'101'010},
    {'X', 0b101'101'010'101'101}, {'Y', 0b101'101'010'010'010}, {'1', 0b010'110'010'010'111},
    {'2', 0b110'001'010'100'111}, {'3', 0b110'001'010'001'110}, {'4', 0b101'101'111'001'001},
    {'0', 0b111'101'101'101'111}, {'8', 0b111'101'111'101'111}, {'9', 0b111'101'111'001'110},
};

std::uint16_t letterDots(char letter) {
    for (const Letter& l : kLetters)
        if (l.letter == letter)
            return l.dots;
    return 0;
}

void drawLetter(QPainter& painter, QPointF topLeft, qreal dot, char letter, const QColor& color) {
    const std::uint16_t dots = letterDots(letter);
    for (int drawn = 0; drawn < kDrawnHigh; ++drawn) {
        const int row = kDrawnRows[drawn];
        for (int column = 0; column < kDotsWide; ++column) {
            const int bit = (kDotsHigh - 1 - row) * kDotsWide + (kDotsWide - 1 - column);
            if (dots & (1u << bit))
                painter.fillRect(
                    QRectF(topLeft.x() + column * dot, topLeft.y() + drawn * dot, dot, dot), color);
        }
    }
}

} // namespace

bool hasPicture(char16_t c) {
    return !pictureName(c).empty();
}

void drawPicture(QPainter& painter, const QRectF& cell, char16_t c, const QColor& color) {
    const std::string_view name = pictureName(c);
    if (name.empty())
        return;

    // Two letters and a dot of space between them across; two rows of
    // letters and a dot between them down. A dot is a whole number of device
    // pixels, so the letters stay sharp at every scale, and as large as the
    // cell allows, with a pixel to spare across.
    constexpr int kWide = 2 * kDotsWide + 1;
    constexpr int kHigh = 2 * kDrawnHigh + 1;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal devicePixels =
        std::max(1.0, std::min(std::floor((cell.width() * ratio - 1) / kWide),
                               std::floor(cell.height() * ratio / kHigh)));
    const qreal dot = devicePixels / ratio;
    const auto snap = [ratio](qreal x) { return std::round(x * ratio) / ratio; };
    const QPointF topLeft(snap(cell.x() + (cell.width() - kWide * dot) / 2),
                          snap(cell.y() + (cell.height() - kHigh * dot) / 2));

    const QPointF step(kDotsWide + 1, kDrawnHigh + 1);
    // Two letters run corner to corner; three or four fill the top row first.
    const QPointF places[4] = {{0, 0},
                               name.size() == 2 ? step : QPointF(step.x(), 0),
                               name.size() == 3 ? step : QPointF(0, step.y()),
                               step};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < name.size(); ++i)
        drawLetter(painter, topLeft + places[i] * dot, dot, name[i], color);
    painter.restore();
}

} // namespace keswold
