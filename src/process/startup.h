// SPDX-License-Identifier: GPL-3.0-or-later

// What every Keswold program does first, before it holds any password: no
// core file and no reading of its memory by other processes of the same
// user, and libsodium made ready once.
#pragma once

#include <string>

namespace keswold {

// Returns what failed, as a sentence for the user, or an empty string; a
// program that gets a failure should stop rather than go on unprotected.
[[nodiscard]] std::string prepareProcess();

} // namespace keswold
