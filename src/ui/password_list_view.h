// SPDX-License-Identifier: GPL-3.0-or-later

// The password list as people know a single-selection list: once an entry
// is selected, one stays selected until the list is refilled. Ctrl+C and the
// context menu copy the selected password's real characters, lent to the
// clipboard for a while.
#pragma once

#include <QListView>

namespace keswold {

class ClipboardGuard;
class PasswordListModel;

class PasswordListView : public QListView {
    Q_OBJECT
  public:
    // Shows `model`, which it draws with the control pictures.
    PasswordListView(PasswordListModel* model, QWidget* parent = nullptr);

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

  private:
    void copySelectedPassword();
    void showCopyMenu(QPoint at);

    PasswordListModel* model_;
    ClipboardGuard* clipboardGuard_;
};

} // namespace keswold
