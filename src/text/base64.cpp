// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/base64.h"

#include <sodium.h>

namespace keswold {

std::string base64(const void* bytes, std::size_t length) {
    std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), static_cast<const unsigned char*>(bytes), length,
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the NUL sodium ends it with
    return text;
}

} // namespace keswold
