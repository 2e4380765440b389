#include "generator/batch.h"

#include "random/draw_source.h"

#include <algorithm>
#include <stdexcept>

namespace keswold {

std::vector<std::string> makeBatch(int count, int length, const AllowedCodes& allowed,
                                   DrawSource& source) {
    if (count <= 0)
        return {};
    if (length <= 0)
        return std::vector<std::string>(static_cast<std::size_t>(count));

    AllowedCodes accept = allowed;
    accept[DrawSource::kRedraw] = false;
    if (std::none_of(accept.begin(), accept.end(), [](bool ok) { return ok; }))
        throw std::invalid_argument("no character is allowed");

    // All characters of the batch are drawn into one buffer, then cut into
    // passwords. Each keystream byte is stored and kept only if accepted,
    // which needs no branch per draw; the slack takes what one block may
    // add past the end.
    const std::size_t needed = static_cast<std::size_t>(count) * static_cast<std::size_t>(length);
    std::string chars(needed + DrawSource::kBlockSize, '\0');
    std::size_t filled = 0;
    while (filled < needed) {
        for (const unsigned char byte : source.nextBlock()) {
            chars[filled] = static_cast<char>(byte);
            filled += accept[byte];
        }
    }

    std::vector<std::string> passwords;
    passwords.reserve(static_cast<std::size_t>(count));
    for (std::size_t start = 0; start < needed; start += static_cast<std::size_t>(length))
        passwords.emplace_back(chars, start, static_cast<std::size_t>(length));
    return passwords;
}

} // namespace keswold
