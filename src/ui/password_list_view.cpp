// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/password_list_view.h"

#include "ui/byte_text.h"
#include "ui/clipboard_guard.h"
#include "ui/password_delegate.h"
#include "ui/password_list_model.h"

#include <QAction>
#include <QMenu>

namespace keswold {

PasswordListView::PasswordListView(PasswordListModel* model, QWidget* parent)
    : QListView(parent), model_(model), clipboardGuard_(new ClipboardGuard(this)) {
    clipboardGuard_->setObjectName("clipboardGuard");
    setModel(model);
    setItemDelegate(new PasswordDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Takes Ctrl+C from the list, whose own copy would take the control
    // pictures that it shows instead of the password's characters.
    auto* copy = new QAction("Copy", this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &PasswordListView::copySelectedPassword);
    addAction(copy);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &PasswordListView::showCopyMenu);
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

void PasswordListView::showCopyMenu(QPoint at) {
    QMenu menu(this);
    menu.setObjectName("lstPasswordsMenu");
    QAction* entry = menu.addAction("Copy", this, &PasswordListView::copySelectedPassword);
    entry->setShortcut(QKeySequence::Copy);
    entry->setShortcutVisibleInContextMenu(true);
    entry->setEnabled(selectionModel()->hasSelection());
    menu.exec(viewport()->mapToGlobal(at));
}

void PasswordListView::copySelectedPassword() {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const auto row = static_cast<std::size_t>(selected.front().row());
    clipboardGuard_->copy(unicodeText(model_->passwords()[row]));
}

} // namespace keswold
