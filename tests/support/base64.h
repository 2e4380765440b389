// SPDX-License-Identifier: GPL-3.0-or-later

// Base64 (RFC 4648, padded), as LDIF's `attr:: value` lines carry values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keswold::testing {

std::string toBase64(std::string_view bytes);

// The bytes that `text` encodes; nullopt when it is not base64.
std::optional<std::string> fromBase64(std::string_view text);

} // namespace keswold::testing
