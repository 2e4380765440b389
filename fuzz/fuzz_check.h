// SPDX-License-Identifier: GPL-3.0-or-later

// How a fuzz target fails a property: it names the property and the input and
// aborts, so that libFuzzer keeps the input as a crash to replay.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace keswold::fuzz {

// The text in quotes, with every byte outside printable ASCII as \xNN. An
// object rather than a function: with a std::string argument, a function
// would also bring in std::quoted by argument-dependent lookup wherever
// <iomanip> is included (Qt 6.8's headers do), and that template wins.
inline constexpr auto quoted = [](std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            out += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        }
    }
    return out + '"';
};

[[noreturn]] inline void fail(const char* property, const char* file, int line,
                              const std::string& detail) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n  %s\n", file, line, property,
                 detail.c_str());
    std::abort();
}

} // namespace keswold::fuzz

// `detail` is only worked out when the property fails.
#define FUZZ_CHECK(property, detail)                                                               \
    do {                                                                                           \
        if (!(property))                                                                           \
            ::keswold::fuzz::fail(#property, __FILE__, __LINE__, (detail));                        \
    } while (false)
