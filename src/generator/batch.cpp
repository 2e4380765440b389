// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/batch.h"

#include "generator/accepted_codes.h"
#include "generator/wipe.h"
#include "random/draw_source.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace keswold {

bool canDrawFrom(const AllowedCodes& allowed) {
    return std::any_of(allowed.begin(), allowed.begin() + DrawSource::kRedraw,
                       [](bool ok) { return ok; });
}

std::vector<std::string> makeBatch(int count, int length, const AllowedCodes& allowed,
                                   DrawSource& source) {
    if (count <= 0)
        return {};
    if (length <= 0)
        return std::vector<std::string>(static_cast<std::size_t>(count));

    if (!canDrawFrom(allowed))
        throw std::invalid_argument("no character is allowed");
    AllowedCodes accept = allowed;
    accept[DrawSource::kRedraw] = false;

    // The codes are dealt out to the passwords in order as they come, so the
    // batch needs no buffer of its own size beside the passwords.
    const auto total = static_cast<std::size_t>(count);
    const auto size = static_cast<std::size_t>(length);
    std::vector<std::string> passwords;
    passwords.reserve(total);
    std::size_t filled = size; // characters in the last password
    const auto deal = [&](std::span<const char> codes) {
        while (!codes.empty()) {
            if (filled == size && codes.size() >= size) {
                passwords.emplace_back(codes.data(), size);
                codes = codes.subspan(size);
                continue;
            }
            if (filled == size) {
                passwords.emplace_back(size, '\0');
                filled = 0;
            }
            const std::size_t take = std::min(size - filled, codes.size());
            std::memcpy(passwords.back().data() + filled, codes.data(), take);
            filled += take;
            codes = codes.subspan(take);
        }
    };
    try {
        takeAcceptedCodes(source, accept, total * size, deal);
    } catch (...) {
        // Out of memory half-way: what was made goes, wiped.
        wipePasswords(passwords);
        throw;
    }
    return passwords;
}

} // namespace keswold
