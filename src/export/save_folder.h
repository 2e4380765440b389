// SPDX-License-Identifier: GPL-3.0-or-later

// Where the save dialog opens: beside the program, unless the user may not
// write there (an installed program lives in a system folder).
#pragma once

#include <QString>

namespace keswold {

// `programFolder` if the user may create files in it, else the user's home folder.
QString saveStartFolder(const QString& programFolder);

} // namespace keswold
