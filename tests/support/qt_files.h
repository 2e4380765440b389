// SPDX-License-Identifier: GPL-3.0-or-later

// The whole-file helpers for paths held as QString, as Qt's file dialogs and
// QTemporaryDir give them, and the names a folder holds.
#pragma once

#include "files.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace keswold::testing {

inline std::string readWholeFile(const QString& path) {
    return readWholeFile(QFile::encodeName(path).toStdString());
}

inline bool writeWholeFile(const QString& path, std::string_view bytes) {
    return writeWholeFile(QFile::encodeName(path).toStdString(), bytes);
}

// Every name in `folder`, hidden ones too, sorted: a save must leave no
// temporary file behind.
inline QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace keswold::testing
