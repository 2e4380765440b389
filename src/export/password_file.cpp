#include "export/password_file.h"

#include <QFileInfo>
#include <QSaveFile>

namespace keswold {
namespace {

// Lines are gathered into chunks of about this size, so that a large list
// reaches the disk in few writes.
constexpr qsizetype chunkSize = 64 * 1024;

SaveResult failed(QSaveFile& file) {
    QString reason = file.errorString();
    file.cancelWriting();
    return {false, reason.isEmpty() ? QStringLiteral("Unknown error") : reason};
}

// A short write is not an error by itself; writing the rest either goes on or
// fails with the system's reason (a short write leaves the reason unset).
bool writeAll(QSaveFile& file, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

SaveResult SaveListToFile(const QString& path, const std::vector<std::string>& passwords) {
    if (path.isEmpty())
        return {};

    // Unbuffered, so that every write reaches the file here and its result can
    // be checked; QSaveFile itself overlooks a short write and a flush that
    // fails inside commit(), and would rename a truncated file into place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file);

    // The temporary file becomes the target on commit, so narrowing it now means
    // the passwords are never readable by others. QSaveFile has already given it
    // the permissions of a file it replaces.
    if (!QFileInfo::exists(path) &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed(file);

    QByteArray chunk;
    chunk.reserve(chunkSize + 2);
    for (const std::string& password : passwords) {
        chunk.append(password.data(), static_cast<qsizetype>(password.size()));
        chunk.append("\r\n", 2);
        if (chunk.size() >= chunkSize) {
            if (!writeAll(file, chunk))
                return failed(file);
            chunk.resize(0); // keeps the capacity, unlike clear()
        }
    }
    if (!writeAll(file, chunk) || !file.flush() || !file.commit())
        return failed(file);
    return {};
}

} // namespace keswold
