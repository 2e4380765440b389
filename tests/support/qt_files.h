// The whole-file helpers for paths held as QString, as Qt's file dialogs and
// QTemporaryDir give them.
#pragma once

#include "files.h"

#include <QFile>
#include <QString>

namespace keswold::testing {

inline std::string readWholeFile(const QString& path) {
    return readWholeFile(QFile::encodeName(path).toStdString());
}

inline bool writeWholeFile(const QString& path, std::string_view bytes) {
    return writeWholeFile(QFile::encodeName(path).toStdString(), bytes);
}

} // namespace keswold::testing
