// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/name_filters.h"

#include <QComboBox>
#include <QFileDialog>
#include <QStringList>

namespace keswold {

void setNameFilters(QFileDialog* dialog, const std::vector<NameFilter>& filters) {
    QStringList applied;
    for (const NameFilter& f : filters)
        applied << f.filter;
    dialog->setNameFilters(applied);

    // The dialog applies an entry's filter by its place in the list and
    // shows whatever its box of entries says, so the captions can go there.
    auto* entries = dialog->findChild<QComboBox*>("fileTypeCombo");
    if (!entries || entries->count() != static_cast<int>(filters.size()))
        return;
    for (int i = 0; i < entries->count(); ++i)
        entries->setItemText(i, filters[static_cast<std::size_t>(i)].caption);
}

} // namespace keswold
