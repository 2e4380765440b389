// SPDX-License-Identifier: GPL-3.0-or-later

// For each 8-bit mask of bytes to keep, where those bytes are: the table
// that the vector filters pack 8 bytes at a time by.
#pragma once

#include <array>
#include <cstdint>

namespace keswold::simd {

// For each 8-bit mask: the places of its set bits in order, one per byte
// (the shuffle pattern that packs those bytes to the front), the same
// places plus 8 (for the upper half of 16 bytes), and how many there are.
// Places past the last set bit are 0.
struct PackTables {
    std::array<std::uint64_t, 256> low;
    std::array<std::uint64_t, 256> high;
    std::array<unsigned char, 256> count;
};

constexpr PackTables makePackTables() {
    PackTables tables{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        int count = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((mask >> bit & 1) == 0)
                continue;
            tables.low[mask] |= std::uint64_t{bit} << (8 * count);
            tables.high[mask] |= std::uint64_t{bit + 8} << (8 * count);
            ++count;
        }
        tables.count[mask] = static_cast<unsigned char>(count);
    }
    return tables;
}

alignas(64) inline constexpr PackTables kPack = makePackTables();

} // namespace keswold::simd
