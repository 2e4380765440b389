#include "generator/batch.h"

#include "generator/code_filter.h"
#include "random/draw_source.h"

#include <sodium.h>

#include <algorithm>
#include <array>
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
    const CodeFilter filter(accept);

    // The accepted codes of one keystream block at a time are gathered here,
    // then dealt out to the passwords in order, so the batch needs no buffer
    // of its own size beside the passwords.
    std::array<char, DrawSource::kBlockSize + CodeFilter::kSlack> kept;
    const auto total = static_cast<std::size_t>(count);
    const auto size = static_cast<std::size_t>(length);
    std::vector<std::string> passwords;
    passwords.reserve(total);
    std::size_t filled = size; // characters in the last password
    while (passwords.size() < total || filled < size) {
        const std::span<const unsigned char> block = source.nextBlock();
        const std::size_t n =
            filter.keep(block.first(std::min(block.size(), DrawSource::kBlockSize)), kept.data());
        for (std::size_t used = 0; used < n;) {
            if (filled == size) {
                if (passwords.size() == total)
                    break;
                passwords.emplace_back(size, '\0');
                filled = 0;
            }
            const std::size_t take = std::min(size - filled, n - used);
            std::memcpy(passwords.back().data() + filled, kept.data() + used, take);
            filled += take;
            used += take;
        }
    }
    sodium_memzero(kept.data(), kept.size());
    return passwords;
}

} // namespace keswold
