#include "words/shipped_list.h"

#include <filesystem>
#include <system_error>

namespace keswold::words {

std::string shippedListPath() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path folder = program.parent_path();
    // The build folder first: its parent may be anyone's (/tmp), so the
    // installed place is looked at only where the build's copy is not.
    const fs::path built = folder / "share/keswold" / KESWOLD_LIST_NAME;
    if (fs::is_regular_file(built, error))
        return built.string();
    return (folder / KESWOLD_LIST_FROM_BINDIR / KESWOLD_LIST_NAME).lexically_normal().string();
}

} // namespace keswold::words
