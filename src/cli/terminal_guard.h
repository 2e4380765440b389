// SPDX-License-Identifier: GPL-3.0-or-later

// Keeps a batch's control codes away from a terminal, which would act on them
// (SO alone garbles it until `reset`) instead of showing them.
#pragma once

#include "cli/output_format.h"

#include <string>
#include <vector>

namespace keswold::cli {

// Whether the passwords, written in `style`, hold codes a terminal acts on:
// the C0 controls and DEL; raw, the bytes 0x80 to 0x9F, which an 8-bit
// terminal reads as the C1 controls; as UTF-8, the C1 controls that the bytes
// Windows-1252 leaves unassigned become. json escapes them all.
bool holdsTerminalControls(const std::vector<std::string>& passwords, const OutputStyle& style);

} // namespace keswold::cli
