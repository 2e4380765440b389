// SPDX-License-Identifier: GPL-3.0-or-later

#include "keyboard/xkb_library.h"

#include "process/shared_library.h"

namespace keswold::keyboard {
namespace {

struct Opened {
    XkbFunctions functions;
    std::string error; // empty when every function was found
};

template <typename F> void take(SharedLibrary& library, F*& member, const char* name) {
    member = library.function<F>(name);
}

Opened open() {
    // Kept for the rest of the run: the functions point into them.
    static SharedLibrary common("libxkbcommon.so.0", "libxkbcommon0");
    static SharedLibrary registry("libxkbregistry.so.0", "libxkbregistry0");
    Opened opened;
#define KESWOLD_XKB_COMMON(name) take(common, opened.functions.name, #name);
#define KESWOLD_XKB_REGISTRY(name) take(registry, opened.functions.name, #name);
    KESWOLD_XKBCOMMON_FUNCTIONS(KESWOLD_XKB_COMMON)
    KESWOLD_XKBREGISTRY_FUNCTIONS(KESWOLD_XKB_REGISTRY)
#undef KESWOLD_XKB_COMMON
#undef KESWOLD_XKB_REGISTRY
    opened.error = !common.error().empty() ? common.error() : registry.error();
    return opened;
}

} // namespace

const XkbFunctions* xkbFunctions(std::string& error) {
    static const Opened opened = open();
    error = opened.error;
    return opened.error.empty() ? &opened.functions : nullptr;
}

} // namespace keswold::keyboard
