// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/password_space.h"

#include <algorithm>
#include <cmath>

namespace keswold {
namespace {

// Builds, from a class choice and a policy, the groups of codes a password may draw from, and
// counts how many passwords each length allows. The constructor fills groups_ and allowed_, then
// the table suffix_ of counts by group and length, then calls takeShape(), which adds the first,
// last and shape limits and their counts. fault(), count(), bits() and shortestLengthFor() only
// read what those steps leave. Under "Use All", every permitted code forms one group with no
// minimum, and any class rule becomes a fault instead.
constexpr int kMax = PasswordSpace::kMaxLength;

bool chosen(const ClassChoice& classes, CharClass c) {
    // Reads the ClassChoice flag that kClassFlags maps `c` to, through a pointer to member.
    return classes.*kClassFlags[static_cast<int>(c)];
}

ClassChoice only(CharClass c) {
    ClassChoice one;
    one.*kClassFlags[static_cast<int>(c)] = true;
    return one;
}

} // namespace

PasswordSpace::PasswordSpace(const ClassChoice& classes, bool useAll, const Policy& policy,
                             int longest) {
    hasRule_ = policy.hasRule();
    // Under Use All, hasRule_ moves into ruleWithoutClasses_, so that fault() reports
    // RuleWithoutClasses.
    if (useAll) {
        ruleWithoutClasses_ = hasRule_;
        hasRule_ = false;
        Group all{.charClass = CharClass::Upper, .codes = {}, .minimum = 0};
        for (int code = 0; code < 255; ++code) // a draw never gives 255
            if (policy.permitted[code])
                all.codes.push_back(static_cast<unsigned char>(code));
        if (!all.codes.empty())
            groups_.push_back(std::move(all));
    } else {
        for (int i = 0; i < kClassCount; ++i) {
            const auto c = static_cast<CharClass>(i);
            // The largest of 0, the policy's minimum and, under eachClass, 1 for a chosen class: a
            // chosen class with minimum 0 and eachClass gives 1. An unchosen class with a minimum
            // still forms a group.
            const int minimum =
                std::max({0, policy.minimums[i], int{policy.eachClass && chosen(classes, c)}});
            if (!chosen(classes, c) && minimum == 0)
                continue;
            const AllowedCodes ofClass = allowedCodes(only(c));
            Group group{.charClass = c, .codes = {}, .minimum = minimum};
            for (int code = 0; code < 255; ++code)
                if (ofClass[code] && policy.permitted[code])
                    group.codes.push_back(static_cast<unsigned char>(code));
            // A class with no codes left is dropped. Only the first such class that has a minimum
            // is recorded, as emptyClass_.
            if (group.codes.empty()) {
                if (minimum > 0 && !requiredClassEmpty_) {
                    requiredClassEmpty_ = true;
                    emptyClass_ = c;
                }
                continue;
            }
            minimumLength_ += minimum;
            groups_.push_back(std::move(group));
        }
    }
    for (const Group& group : groups_)
        for (const unsigned char code : group.codes)
            allowed_[code] = true;

    // suffix_[j][n] = sum over t >= minimum_j of C(n, t) k_j^t suffix_[j+1][n-t]:
    // choose the places of group j's characters, then the characters.
    suffix_.assign(groups_.size() + 1, {});
    // With no groups left, only the empty password counts: one way for length 0, none for any
    // longer length.
    suffix_.back()[0] = 1;
    // Groups run last to first, so suffix_[j + 1] is complete before suffix_[j] reads it. For
    // example, one group of k = 2 codes with minimum 1 at n = 2: t = 1 adds C(2,1)·2·suffix_[1][1]
    // = 0, and t = 2 adds 1·4·1 = 4.
    for (std::size_t j = groups_.size(); j-- > 0;) {
        const auto k = static_cast<long double>(groups_[j].codes.size());
        std::array<long double, kMax + 1> power;
        power[0] = 1;
        for (int t = 1; t <= kMax; ++t)
            power[t] = power[t - 1] * k;
        PascalRow choose;
        for (int n = 0; n <= kMax; ++n) {
            // choose[t] serves as C(n, t) in the formula above, for the row of the current n.
            choose.moveTo(n);
            long double sum = 0;
            for (int t = groups_[j].minimum; t <= n; ++t)
                sum += choose[t] * power[t] * suffix_[j + 1][n - t];
            suffix_[j][n] = sum;
        }
    }
    // The longest length for shape counts is clamped to 1 to kMax.
    takeShape(policy.shape, std::clamp(longest, 1, kMax));
}

void PasswordSpace::takeShape(const ShapeRules& rules, int longest) {
    hasShape_ = rules.any();
    shape_.maxRepeat = rules.maxRepeat;
    shape_.noSequence = rules.noSequence;
    // The codes of the named classes that the other options leave.
    const auto codesOf = [&](std::uint8_t classes) {
        // A class mask of 0 names no class, so every allowed code qualifies.
        if (classes == 0)
            return allowed_;
        ClassChoice named;
        for (int c = 0; c < kClassCount; ++c)
            named.*kClassFlags[c] = (classes >> c & 1) != 0;
        AllowedCodes codes = allowedCodes(named);
        for (std::size_t code = 0; code < codes.size(); ++code)
            codes[code] = codes[code] && allowed_[code];
        return codes;
    };
    shape_.first = codesOf(rules.firstClasses);
    shape_.last = codesOf(rules.lastClasses);
    const auto none = [](const AllowedCodes& codes) {
        return std::none_of(codes.begin(), codes.end(), [](bool ok) { return ok; });
    };
    firstEmpty_ = none(shape_.first);
    // Shape counts are made only when a shape rule exists, groups exist, and both first and last
    // have codes. Otherwise shaped_ stays empty and count() gives 0 for every length under a
    // shape.
    if (!hasShape_ || groups_.empty() || firstEmpty_ || none(shape_.last))
        return;
    std::vector<ShapeGroup> counted;
    for (const Group& group : groups_)
        counted.push_back({group.codes, group.minimum});
    if (auto counts = countShaped(counted, shape_, longest))
        shaped_ = std::move(*counts);
    else
        shapeUncountable_ = true;
}

// Faults are tested in this order, and the first that applies is returned.
PolicyFault PasswordSpace::fault(int length) const {
    if (ruleWithoutClasses_)
        return PolicyFault::RuleWithoutClasses;
    if (requiredClassEmpty_)
        return PolicyFault::RequiredClassEmpty;
    if (groups_.empty())
        return PolicyFault::NothingToDraw;
    if (minimumLength_ > length)
        return PolicyFault::MinimumsPastLength;
    if (!hasShape_)
        return PolicyFault::None;
    if (firstEmpty_ ||
        std::none_of(shape_.last.begin(), shape_.last.end(), [](bool ok) { return ok; }))
        return PolicyFault::FirstOrLastEmpty;
    if (shapeUncountable_)
        return PolicyFault::ShapeUncountable;
    // A shape that allows no password of this length is reported only for lengths of 1 or more.
    if (length >= 1 && count(length) == 0)
        return PolicyFault::NoneOfThisLength;
    return PolicyFault::None;
}

int PasswordSpace::allowedCount() const {
    return static_cast<int>(std::count(allowed_.begin(), allowed_.end(), true));
}

long double PasswordSpace::count(int length) const {
    if (!hasShape_)
        return classCount(length);
    // shaped_ covers lengths up to the longest given to takeShape(); longer ones count 0.
    if (length < 0 || static_cast<std::size_t>(length) >= shaped_.size())
        return 0;
    return shaped_[static_cast<std::size_t>(length)];
}

long double PasswordSpace::classCount(int length, std::size_t first) const {
    if (length < 0 || length > kMax || first > groups_.size())
        return 0;
    return suffix_[first][length];
}

// A count of 0 gives log2 of 0, minus infinity.
double PasswordSpace::bits(int length) const {
    return static_cast<double>(std::log2(count(length)));
}

std::optional<int> PasswordSpace::shortestLengthFor(double bits) const {
    // Rounding in the count is far below this; without the margin a target
    // given as exactly what a length holds could be read as just missed.
    constexpr double margin = 1e-9;
    // Lengths are tried upward, and the first with a nonzero count that reaches the target is
    // returned; nullopt when none up to kMax does.
    for (int length = 1; length <= kMax; ++length)
        if (count(length) > 0 && this->bits(length) >= bits - margin)
            return length;
    return std::nullopt;
}

} // namespace keswold
