// Makes one entry of Qt's own file dialog list every file. The dialog takes
// an entry's patterns from its caption, and on Linux "*.*" only matches
// names with a dot, so an entry captioned "(*.*)" would hide README.
#pragma once

class QFileDialog;
class QString;

namespace keswold {

// While the dialog's filter is `caption`, it lists every file.
void listEveryFileUnder(QFileDialog* dialog, const QString& caption);

} // namespace keswold
