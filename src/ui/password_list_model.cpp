// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/password_list_model.h"

#include "generator/wipe.h"
#include "ui/byte_text.h"

namespace keswold {

PasswordListModel::~PasswordListModel() {
    wipePasswords(passwords_);
}

void PasswordListModel::replace(std::vector<std::string> passwords) {
    beginResetModel();
    wipePasswords(passwords_);
    passwords_ = std::move(passwords);
    endResetModel();
}

int PasswordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(passwords_.size());
}

QVariant PasswordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::string& password = passwords_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return visibleText(password);
    // What a screen reader says for the entry: the control pictures would be
    // read by their picture names, or not at all.
    if (role == Qt::AccessibleTextRole)
        return spokenText(password);
    return {};
}

} // namespace keswold
