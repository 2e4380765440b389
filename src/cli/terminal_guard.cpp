// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/terminal_guard.h"

#include "text/windows1252.h"

namespace keswold::cli {

bool holdsTerminalControls(const std::vector<std::string>& passwords, const OutputStyle& style) {
    if (style.format == Format::Json)
        return false;
    for (const std::string& password : passwords)
        for (const char c : password) {
            const auto code = static_cast<unsigned char>(c);
            // Raw, 0x80 to 0x9F are the C1 controls to an 8-bit terminal
            // (0x9B is CSI); as UTF-8, those Windows-1252 leaves unassigned.
            const bool c1 =
                code >= 0x80 && code <= 0x9F && (!style.utf8 || !isAssignedInWindows1252(code));
            if (code < 0x20 || code == 0x7F || c1)
                return true;
        }
    return false;
}

} // namespace keswold::cli
