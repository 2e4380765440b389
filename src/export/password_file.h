// The password list file: every password's bytes, each followed by CR LF.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace keswold {

// Writes the passwords to `path`, one a line; an empty path writes nothing.
void SaveListToFile(const QString& path, const std::vector<std::string>& passwords);

} // namespace keswold
