// Copying a password out of the list: Ctrl+C and the list's context menu put
// the selected entry's real characters on the clipboard, lent for a while.
#include "ui/main_window.h"

#include "ui/byte_text.h"
#include "ui/clipboard_guard.h"
#include "ui/password_list_model.h"

#include <QAction>
#include <QListView>
#include <QMenu>

namespace keswold {

void MainWindow::connectCopy() {
    clipboardGuard_ = new ClipboardGuard(this);
    clipboardGuard_->setObjectName("clipboardGuard");

    // Takes Ctrl+C from the list, whose own copy would take the control
    // pictures that it shows instead of the password's characters.
    auto* copy = new QAction("Copy", passwordList_);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &MainWindow::copySelectedPassword);
    passwordList_->addAction(copy);

    passwordList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(passwordList_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        QMenu menu(passwordList_);
        menu.setObjectName("lstPasswordsMenu");
        QAction* entry = menu.addAction("Copy", this, &MainWindow::copySelectedPassword);
        entry->setShortcut(QKeySequence::Copy);
        entry->setShortcutVisibleInContextMenu(true);
        entry->setEnabled(passwordList_->selectionModel()->hasSelection());
        menu.exec(passwordList_->viewport()->mapToGlobal(at));
    });
}

void MainWindow::copySelectedPassword() {
    const QModelIndexList selected = passwordList_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const auto row = static_cast<std::size_t>(selected.front().row());
    clipboardGuard_->copy(unicodeText(passwordModel_->passwords()[row]));
}

} // namespace keswold
