// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/save_folder.h"

#include <QDir>
#include <QFileInfo>

namespace keswold {

QString saveStartFolder(const QString& programFolder) {
    const QFileInfo folder(programFolder);
    return folder.isDir() && folder.isWritable() ? programFolder : QDir::homePath();
}

} // namespace keswold
