// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/password_file.h"

#include "files/replacing_file.h"

#include <QFile>

#include <sodium.h>

#include <algorithm>
#include <memory>

namespace keswold {
namespace {

// Lines are gathered into chunks of this size, so that a large list reaches
// the disk in few writes.
constexpr std::size_t chunkSize = 64 * 1024;

// The chunk never grows (a grown buffer would leave its old copy of the
// passwords behind, freed but not wiped) and is wiped whatever happens.
class Chunk {
  public:
    Chunk() : bytes_(std::make_unique<char[]>(chunkSize)) {}
    ~Chunk() { sodium_memzero(bytes_.get(), chunkSize); }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // Adds bytes, writing the chunk out each time it fills up.
    bool append(ReplacingFile& file, const char* data, std::size_t size) {
        while (size > 0) {
            const std::size_t take = std::min(size, chunkSize - used_);
            std::copy_n(data, take, bytes_.get() + used_);
            used_ += take;
            data += take;
            size -= take;
            if (used_ == chunkSize && !writeOut(file))
                return false;
        }
        return true;
    }

    bool writeOut(ReplacingFile& file) {
        const bool written = file.write(bytes_.get(), used_);
        used_ = 0;
        return written;
    }

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t used_ = 0;
};

SaveResult failed(const ReplacingFile& file) {
    const QString reason = QString::fromLocal8Bit(file.error());
    return {.saved = false, .reason = reason.isEmpty() ? QStringLiteral("Unknown error") : reason};
}

} // namespace

SaveResult SaveListToFile(const QString& path, const std::vector<std::string>& passwords) {
    if (path.isEmpty())
        return {.saved = true, .reason = {}};

    ReplacingFile file(QFile::encodeName(path).toStdString());
    if (!file.open())
        return failed(file);
    Chunk chunk;
    for (const std::string& password : passwords) {
        if (!chunk.append(file, password.data(), password.size()) || !chunk.append(file, "\r\n", 2))
            return failed(file);
    }
    if (!chunk.writeOut(file) || !file.commit())
        return failed(file);
    return {.saved = true, .reason = {}};
}

} // namespace keswold
