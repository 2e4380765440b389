// SPDX-License-Identifier: GPL-3.0-or-later

// The texts of keswold-cli --help, written from the option table, and of
// --version.
#pragma once

#include <string>

namespace keswold::cli {

std::string helpText();

// Name and version, copyright, and the licence as packaging/copyright states it.
std::string versionText();

} // namespace keswold::cli
