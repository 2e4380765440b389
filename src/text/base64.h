// SPDX-License-Identifier: GPL-3.0-or-later

// Base64 (RFC 4648, with padding), as SCRAM verifiers and LDIF values carry
// bytes in text.
#pragma once

#include <cstddef>
#include <string>

namespace keswold {

std::string base64(const void* bytes, std::size_t length);

} // namespace keswold
