#include "ui/password_list_model.h"

#include "ui/byte_text.h"

#include <sodium.h>

namespace keswold {

PasswordListModel::~PasswordListModel() {
    wipe();
}

void PasswordListModel::replace(std::vector<std::string> passwords) {
    beginResetModel();
    wipe();
    passwords_ = std::move(passwords);
    endResetModel();
}

// A short password lives inside its string object, so in the vector's own
// buffer; wiping through data() reaches it there as well as on the heap.
void PasswordListModel::wipe() {
    for (std::string& password : passwords_)
        sodium_memzero(password.data(), password.size());
    passwords_.clear();
    passwords_.shrink_to_fit();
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
