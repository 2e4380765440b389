// SPDX-License-Identifier: GPL-3.0-or-later

// Chi-square check that codes drawn from a set are equally likely.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// Pearson's statistic for `counts` over the codes flagged in `expectedIn`,
// against the uniform distribution on those codes.
inline double chiSquare(const std::array<std::uint64_t, 256>& counts,
                        const std::array<bool, 256>& expectedIn) {
    std::uint64_t total = 0;
    int cells = 0;
    for (int code = 0; code < 256; ++code) {
        if (expectedIn[code]) {
            total += counts[code];
            ++cells;
        }
    }
    const double expected = static_cast<double>(total) / cells;
    double sum = 0;
    for (int code = 0; code < 256; ++code) {
        if (expectedIn[code]) {
            const double d = static_cast<double>(counts[code]) - expected;
            sum += d * d / expected;
        }
    }
    return sum;
}

// The value a chi-square variable with `df` degrees of freedom exceeds with
// probability about one in a million (Wilson-Hilferty, z = 4.75).
inline double chiSquareOneInAMillion(int df) {
    const double k = 2.0 / (9.0 * df);
    return df * std::pow(1.0 - k + 4.75 * std::sqrt(k), 3.0);
}

// Pearson's statistic over cells of observed and expected counts, cells
// expecting fewer than 10 pooled into one; and its degrees of freedom.
struct Pearson {
    double statistic = 0;
    int df = -1;
};
inline Pearson pearson(const std::vector<std::pair<double, double>>& cells) {
    Pearson p;
    double poolObserved = 0;
    double poolExpected = 0;
    for (const auto& [observed, expected] : cells) {
        if (expected < 10) {
            poolObserved += observed;
            poolExpected += expected;
            continue;
        }
        p.statistic += (observed - expected) * (observed - expected) / expected;
        ++p.df;
    }
    if (poolExpected > 0) {
        p.statistic += (poolObserved - poolExpected) * (poolObserved - poolExpected) / poolExpected;
        ++p.df;
    }
    return p;
}
