// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/shape_rules.h"

#include <algorithm>
#include <cstddef>

namespace keswold {

bool ShapeCheck::Walk::step(const ShapeCheck& rules, unsigned char code, bool isLast) {
    if (placed == 0) {
        if (!rules.first[code])
            return false;
    } else {
        const int d = int{code} - int{before};
        run = d == 0 ? run + 1 : 1;
        if (d == 1 || d == -1) {
            rise = d == direction ? rise + 1 : 2;
            direction = d;
        } else {
            rise = 1;
            direction = 0;
        }
        if ((rules.maxRepeat > 0 && run > rules.maxRepeat) ||
            (rules.noSequence > 0 && rise >= rules.noSequence))
            return false;
    }
    if (isLast && !rules.last[code])
        return false;
    before = code;
    ++placed;
    return true;
}

bool ShapeCheck::holds(std::string_view password) const {
    Walk walk;
    for (std::size_t i = 0; i < password.size(); ++i)
        if (!walk.step(*this, static_cast<unsigned char>(password[i]), i + 1 == password.size()))
            return false;
    return true;
}

namespace {

// The states of one character: 0 the character alone (a run of one, no
// sequence); then runs of 2 to maxRepeat; then sequences of 2 to
// noSequence - 1 rising, then as many falling.
struct StateLayout {
    int runs = 0;  // run states, lengths 2 to runs + 1
    int rises = 0; // sequence states each way, lengths 2 to rises + 1
    int size() const { return 1 + runs + 2 * rises; }
    int run(int length) const { return length - 1; }
    int up(int length) const { return 1 + runs + length - 2; }
    int down(int length) const { return 1 + runs + rises + length - 2; }
};

} // namespace

std::optional<std::vector<long double>> countShaped(std::span<const ShapeGroup> groups,
                                                    const ShapeCheck& check, int longest) {
    // The codes, ascending, each with its group.
    std::vector<int> codes;
    std::vector<int> groupOf;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const unsigned char code : groups[g].codes) {
            codes.push_back(code);
            groupOf.push_back(static_cast<int>(g));
        }
    std::vector<std::size_t> order(codes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return codes[a] < codes[b]; });
    std::vector<int> code(order.size());
    std::vector<int> group(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        code[i] = codes[order[i]];
        group[i] = groupOf[order[i]];
    }
    const int a = static_cast<int>(code.size());

    // The seen counts, a digit for each group up to its minimum.
    std::vector<int> radix(groups.size());
    int tallies = 1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        radix[g] = tallies;
        tallies *= groups[g].minimum + 1;
        if (tallies > 1 << 20)
            return std::nullopt;
    }
    const int full = tallies - 1;
    // The tally after one more character of group g.
    std::vector<int> after(static_cast<std::size_t>(tallies) * groups.size());
    for (int t = 0; t < tallies; ++t)
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const int digit = t / radix[g] % (groups[g].minimum + 1);
            after[static_cast<std::size_t>(t) * groups.size() + g] =
                digit < groups[g].minimum ? t + radix[g] : t;
        }

    StateLayout layout;
    if (check.maxRepeat > 0)
        layout.runs = std::min(check.maxRepeat, longest) - 1;
    if (check.noSequence > 0)
        layout.rises = std::min(check.noSequence - 1, longest) - 1;
    const int k = layout.size();
    if (static_cast<double>(tallies) * a * k * longest > kShapeCountWork)
        return std::nullopt;

    std::vector<long double> counts(static_cast<std::size_t>(longest) + 1, 0);
    if (a == 0 || longest == 0) {
        counts[0] = full == 0 ? 1 : 0;
        return counts;
    }
    counts[0] = full == 0 ? 1 : 0;
    const auto at = [&](int t, int i, int s) {
        return (static_cast<std::size_t>(t) * a + i) * k + s;
    };
    std::vector<long double> now(static_cast<std::size_t>(tallies) * a * k, 0);
    std::vector<long double> next(now.size());
    for (int i = 0; i < a; ++i)
        if (check.first[code[i]])
            now[at(after[static_cast<std::size_t>(group[i])], i, 0)] = 1;

    std::vector<long double> total(static_cast<std::size_t>(a));
    std::vector<long double> below(static_cast<std::size_t>(a) + 1); // sum of total[< i]
    std::vector<long double> above(static_cast<std::size_t>(a) + 2); // sum of total[>= i]
    for (int n = 1;; ++n) {
        // The passwords of n characters: every tally full, the last allowed.
        long double sum = 0;
        for (int i = 0; i < a; ++i)
            if (check.last[code[i]])
                for (int s = 0; s < k; ++s)
                    sum += now[at(full, i, s)];
        counts[static_cast<std::size_t>(n)] = sum;
        if (n == longest)
            break;

        std::fill(next.begin(), next.end(), 0);
        for (int t = 0; t < tallies; ++t) {
            for (int i = 0; i < a; ++i) {
                long double all = 0;
                for (int s = 0; s < k; ++s)
                    all += now[at(t, i, s)];
                total[static_cast<std::size_t>(i)] = all;
            }
            below[0] = 0;
            for (int i = 0; i < a; ++i)
                below[static_cast<std::size_t>(i) + 1] =
                    below[static_cast<std::size_t>(i)] + total[static_cast<std::size_t>(i)];
            above[static_cast<std::size_t>(a)] = 0;
            above[static_cast<std::size_t>(a) + 1] = 0;
            for (int i = a; i-- > 0;)
                above[static_cast<std::size_t>(i)] =
                    above[static_cast<std::size_t>(i) + 1] + total[static_cast<std::size_t>(i)];

            for (int i = 0; i < a; ++i) {
                const int t2 = after[static_cast<std::size_t>(t) * groups.size() +
                                     static_cast<std::size_t>(group[i])];
                const bool stepUp = check.noSequence > 0 && i > 0 && code[i - 1] == code[i] - 1;
                const bool stepDown =
                    check.noSequence > 0 && i + 1 < a && code[i + 1] == code[i] + 1;
                // Alone: after any character that neither repeats under
                // --max-repeat nor steps by one under --no-sequence.
                const int from = stepUp ? i - 1 : i;
                const int to = stepDown ? i + 1 : i; // [from, to] is left out
                long double alone =
                    below[static_cast<std::size_t>(from)] + above[static_cast<std::size_t>(to) + 1];
                if (check.maxRepeat == 0)
                    alone += total[static_cast<std::size_t>(i)];
                next[at(t2, i, 0)] += alone;

                if (check.maxRepeat > 0) {
                    // A run of 2 follows every state of the character but its
                    // runs; a run of r + 1 follows a run of r.
                    if (layout.runs > 0) {
                        long double single = now[at(t, i, 0)];
                        for (int s = 1 + layout.runs; s < k; ++s)
                            single += now[at(t, i, s)];
                        next[at(t2, i, layout.run(2))] += single;
                        for (int r = 2; r <= layout.runs; ++r)
                            next[at(t2, i, layout.run(r + 1))] += now[at(t, i, layout.run(r))];
                    }
                }
                // A sequence of 2 follows every state of its neighbour but a
                // sequence the same way; one of s + 1 follows one of s.
                const auto extend = [&](int j, int (StateLayout::*same)(int) const,
                                        int (StateLayout::*other)(int) const) {
                    long double start = 0;
                    for (int s = 0; s < 1 + layout.runs; ++s)
                        start += now[at(t, j, s)];
                    for (int s = 2; s <= layout.rises + 1; ++s)
                        start += now[at(t, j, (layout.*other)(s))];
                    if (layout.rises < 1)
                        return;
                    next[at(t2, i, (layout.*same)(2))] += start;
                    for (int s = 2; s <= layout.rises; ++s)
                        next[at(t2, i, (layout.*same)(s + 1))] += now[at(t, j, (layout.*same)(s))];
                };
                if (stepUp)
                    extend(i - 1, &StateLayout::up, &StateLayout::down);
                if (stepDown)
                    extend(i + 1, &StateLayout::down, &StateLayout::up);
            }
        }
        std::swap(now, next);
    }
    return counts;
}

} // namespace keswold
