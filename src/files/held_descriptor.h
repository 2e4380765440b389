// SPDX-License-Identifier: GPL-3.0-or-later

// Names that stand for a descriptor this process already holds (/dev/stdout,
// /dev/fd/3, /proc/self/fd/3): such a target is written through the
// descriptor where it stands, never reopened, truncated or replaced. And the
// other way round, the name in /proc of a descriptor held.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keswold {

// The descriptor number `path` names, or nothing when it names none.
std::optional<int> heldDescriptor(std::string_view path);

// "/proc/self/fd/N": a name for descriptor `fd` (an O_PATH one too) where a
// call takes only names.
std::string descriptorPath(int fd);

} // namespace keswold
