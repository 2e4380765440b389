// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli's exit statuses.
#pragma once

namespace keswold::cli {

constexpr int kDone = 0;
constexpr int kFileError = 1;  // a file could not be read or written
constexpr int kUsageError = 2; // the command line or the names file asks for what cannot be

} // namespace keswold::cli
