// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/password_delegate.h"

#include "ui/control_pictures.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace keswold {
namespace {

QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// The width of one character cell: the face is monospaced, so any of its
// glyphs will do.
qreal cellWidth(const QFontMetricsF& metrics) {
    return metrics.horizontalAdvance(u'0');
}

// Printable ASCII: every face the list may fall back on is monospaced there,
// so a run of it is drawn in one go and still keeps to the cells.
bool plainAscii(char16_t c) {
    return c >= 0x20 && c < 0x7F;
}

} // namespace

void PasswordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    QStyle* style = styleOf(item);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);

    // The style draws the row's background and selection; the focus mark
    // and the characters are drawn here. The style's own focus mark shows
    // only after a key has moved the focus, and then barely.
    const bool focused = item.state & QStyle::State_HasFocus;
    item.state &= ~QStyle::State_HasFocus;
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QPalette::ColorGroup group = QPalette::Normal;
    if (!(item.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QColor color = item.palette.color(
        group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);

    const QFontMetricsF metrics(item.font);
    const qreal cell = cellWidth(metrics);
    // The same margin and vertical centring as the style gives a row's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    const qreal left = textRect.left() + margin;
    const qreal baseline = textRect.top() +
                           std::floor((textRect.height() - std::ceil(metrics.height())) / 2) +
                           metrics.ascent();

    // Only the cells in sight: a long password runs far past the list's
    // right edge, and drawing glyph by glyph is not free.
    QRectF visible = item.rect;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(item.widget))
        visible &= QRectF(area->viewport()->rect());
    const auto cellAt = [&](qreal x) {
        return std::clamp(static_cast<qsizetype>(std::floor((x - left) / cell)), qsizetype(0),
                          text.size());
    };
    const qsizetype first = cellAt(visible.left());
    const qsizetype last = std::min(cellAt(visible.right()) + 1, text.size());

    painter->save();
    painter->setClipRect(item.rect);
    if (focused) {
        // Dotted, in the text's colour: the row's own contrast.
        painter->setPen(QPen(color, 1, Qt::DotLine));
        painter->drawRect(QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter->setFont(item.font);
    painter->setPen(color);
    for (qsizetype i = first; i < last;) {
        const char16_t c = text[i].unicode();
        const qreal x = left + static_cast<qreal>(i) * cell;
        if (plainAscii(c)) {
            qsizetype end = i + 1;
            while (end < last && plainAscii(text[end].unicode()))
                ++end;
            painter->drawText(QPointF(x, baseline), text.mid(i, end - i));
            i = end;
            continue;
        }
        if (hasPicture(c)) {
            drawPicture(*painter, QRectF(x, baseline - metrics.ascent(), cell, metrics.height()), c,
                        color);
        } else {
            const QString glyph(text[i]);
            painter->drawText(QPointF(x + (cell - metrics.horizontalAdvance(glyph)) / 2, baseline),
                              glyph);
        }
        ++i;
    }
    painter->restore();
}

QSize PasswordDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // As wide as the same number of digits: one cell per character.
    item.text = QString(item.text.size(), u'0');
    return styleOf(item)->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget);
}

} // namespace keswold
