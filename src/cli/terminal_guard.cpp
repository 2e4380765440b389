#include "cli/terminal_guard.h"

#include "text/windows1252.h"

namespace keswold::cli {

bool holdsTerminalControls(const std::vector<std::string>& passwords, const OutputStyle& style) {
    if (style.format == Format::Json)
        return false;
    for (const std::string& password : passwords)
        for (const char c : password) {
            const auto code = static_cast<unsigned char>(c);
            if (code < 0x20 || code == 0x7F || (style.utf8 && !isAssignedInWindows1252(code)))
                return true;
        }
    return false;
}

} // namespace keswold::cli
