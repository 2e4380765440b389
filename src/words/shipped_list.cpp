// SPDX-License-Identifier: GPL-3.0-or-later

#include "words/shipped_list.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace keswold::words {

ShippedList shippedList() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    struct stat info {};
    if (error || stat(program.c_str(), &info) != 0)
        return {};
    const fs::path folder = program.parent_path();
    // The build folder first: its parent may be anyone's (/tmp), so the
    // installed place is looked at only where the build's copy is not.
    const fs::path built = folder / "share/keswold" / KESWOLD_LIST_NAME;
    if (fs::is_regular_file(built, error))
        return {built.string(), info.st_uid};
    return {(folder / KESWOLD_LIST_FROM_BINDIR / KESWOLD_LIST_NAME).lexically_normal().string(),
            info.st_uid};
}

} // namespace keswold::words
