// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/layout_names.h"

#include "cli/exit_status.h"
#include "keyboard/layout_list.h"
#include "keyboard/system_layouts.h"

#include <cstdio>
#include <string>

namespace keswold::cli {

// Only names that parseLayoutList accepts on their own, with no error, are printed, so the
// completions never offer a name that --typeable would refuse.
int printLayoutNames() {
    const keyboard::SystemLayouts system;
    if (!system.error().empty()) {
        std::fprintf(stderr, "keswold-cli: %s\n", system.error().c_str());
        return kFileError;
    }
    // The names are gathered into one string and written with a single fputs; a failed write or
    // flush, which can also come from a closed pipe, gives kFileError.
    std::string text;
    for (const std::string& name : system.knownNames())
        if (keyboard::parseLayoutList(name).error.empty()) // what --typeable reads as one layout
            text.append(name).append("\n");
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0)
        return kFileError;
    return kDone;
}

} // namespace keswold::cli
