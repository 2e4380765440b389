// SPDX-License-Identifier: GPL-3.0-or-later

// The generated passwords, as the list on screen shows them. The model keeps
// each password's bytes; saving and copying read those, never the shown text.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace keswold {

class PasswordListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;
    // Wipes the passwords before their memory is given back.
    ~PasswordListModel() override;

    // Replaces every entry at once, in the given order; the old entries are
    // wiped before their memory is given back.
    void replace(std::vector<std::string> passwords);
    const std::vector<std::string>& passwords() const { return passwords_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::vector<std::string> passwords_;
};

} // namespace keswold
