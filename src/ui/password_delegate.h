// SPDX-License-Identifier: GPL-3.0-or-later

// Draws the entries of the password list one character to a cell of equal
// width, so that the columns line up whatever the characters are: glyphs the
// list's face lacks come from another face of another width, and control
// codes and the characters faces show alike get pictures that the program
// draws itself. The current entry of a focused list has a dotted frame.
#pragma once

#include <QStyledItemDelegate>

namespace keswold {

class PasswordDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace keswold
