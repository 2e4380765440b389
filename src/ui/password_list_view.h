// The password list as people know a single-selection list: once an entry
// is selected, one stays selected until the list is refilled.
#pragma once

#include <QListView>

namespace keswold {

class PasswordListView : public QListView {
    Q_OBJECT
  public:
    explicit PasswordListView(QWidget* parent = nullptr);

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};

} // namespace keswold
