// Writing a whole file at once or not at all, without Qt: the bytes go to a
// new file beside the target, readable by its owner only, which then replaces
// the target in one rename. The window's Save gives the same result.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace keswold::cli {

// Writes `path` with what `write` writes to the descriptor it is given, and
// returns the system's reason for a failure, or empty when written. `write`
// returns its own failure the same way. A symbolic link is followed to the file it names.
// A new file is made readable and writable by its owner only; an existing
// file keeps its permissions. On failure the target is left as it was, the
// scratch file is removed. A device or a pipe is not replaced but written
// directly.
std::string writeFileAtomically(const std::string& path,
                                const std::function<std::string(int fd)>& write);

// Writes all of `bytes` to an open descriptor; the system's reason on failure.
std::string writeAll(int fd, std::string_view bytes);

} // namespace keswold::cli
