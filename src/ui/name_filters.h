// SPDX-License-Identifier: GPL-3.0-or-later

// Filter entries of Qt's own file dialog whose caption is not the pattern
// they apply. The dialog takes an entry's patterns from its caption, and on
// Linux "*.*" matches only names with a dot; an entry that says "(*.*)" but
// should list every file needs another pattern under the same caption.
#pragma once

#include <QString>

#include <vector>

class QFileDialog;

namespace keswold {

struct NameFilter {
    QString caption; // what the dialog shows, and selectedNameFilter() gives
    QString filter;  // what it applies, in Qt's "description (patterns)" form
};

// Sets the dialog's filter entries, the first one selected.
void setNameFilters(QFileDialog* dialog, const std::vector<NameFilter>& filters);

} // namespace keswold
