#include "ui/password_list_view.h"

namespace keswold {

PasswordListView::PasswordListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags PasswordListView::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
    // Qt's single selection lets a click below the entries, or Ctrl+click on
    // the selected one, take the selection away; only choosing another entry
    // may replace it here.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const auto command = QListView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

} // namespace keswold
