// SPDX-License-Identifier: GPL-3.0-or-later

// The password list file: every password's bytes, each followed by CR LF.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace keswold {

// A result made without saying otherwise is a failure, so that no path can
// report a save that did not happen.
struct SaveResult {
    bool saved = false;
    // Why the file could not be written, in the system's words; empty when saved.
    QString reason;
};

// Writes the passwords to `path`, one a line, replacing the whole file at once
// or not at all: on any failure an existing file is left exactly as it was.
// A new file is readable and writable by its owner only; an existing file keeps
// its permissions. An empty path writes nothing and counts as saved.
[[nodiscard]] SaveResult SaveListToFile(const QString& path,
                                        const std::vector<std::string>& passwords);

} // namespace keswold
