// SPDX-License-Identifier: GPL-3.0-or-later

#include "process/shared_library.h"

#include <dlfcn.h>

namespace keswold {

// A library that cannot be opened does not throw: handle_ stays null, loaded() is false, and
// error_ keeps this sentence, which no later lookup replaces.
SharedLibrary::SharedLibrary(const char* soname, const char* package)
    : soname_(soname), package_(package) {
    // Local: its symbols must not stand in for another library's.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror() is read at once because it holds only the latest failure; when it gives null,
        // the sentence goes without a reason.
        const char* why = dlerror();
        error_ = std::string("cannot load ") + soname + " (install the package " + package + ")";
        if (why)
            error_ += std::string(": ") + why;
    }
}

void* SharedLibrary::lookup(const char* name) {
    if (!handle_)
        return nullptr;
    dlerror();
    void* found = dlsym(handle_, name);
    // Only the first missing function is recorded. Later misses still return null but keep that
    // sentence, so error() names the earliest cause.
    if (!found && error_.empty())
        error_ = soname_ + " has no " + name + " (package " + package_ + " is too old or broken)";
    return found;
}

} // namespace keswold
