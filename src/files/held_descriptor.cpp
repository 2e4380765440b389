// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/held_descriptor.h"

#include <climits>

namespace keswold {

std::optional<int> heldDescriptor(std::string_view path) {
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(folder))
            continue;
        std::string_view digits = path.substr(folder.size());
        if (digits.empty() || digits.size() > 10)
            return std::nullopt;
        long long number = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number > INT_MAX)
            return std::nullopt;
        return static_cast<int>(number);
    }
    return std::nullopt;
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace keswold
