// SPDX-License-Identifier: GPL-3.0-or-later

// The windows' positions and sizes are written in twips, as the window
// descriptions give them; this turns them into pixels, in one place.
#pragma once

namespace keswold {

// At 96 dots per inch.
constexpr int kTwipsPerPixel = 15;

// The nearest whole pixel, a half away from zero.
constexpr int pixels(int twips) {
    const int half = kTwipsPerPixel / 2;
    return twips >= 0 ? (twips + half) / kTwipsPerPixel : -((half - twips) / kTwipsPerPixel);
}

} // namespace keswold
