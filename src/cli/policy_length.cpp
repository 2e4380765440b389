// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/policy_length.h"

#include <cmath>
#include <cstdio>

namespace keswold::cli {
namespace {

// The option names of the classes, in CharClass order.
constexpr const char* kClassNames[kClassCount] = {"upper", "lower", "digits", "symbols",
                                                  "extended"};

std::string minimumOption(CharClass c) {
    return std::string("--min-") + kClassNames[static_cast<int>(c)];
}

// The option that asks for a class: its minimum, or else --each-class.
std::string ruleFor(const Policy& policy, CharClass c) {
    return policy.minimums[static_cast<int>(c)] > 0 ? minimumOption(c) : "--each-class";
}

std::string tenths(double bits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::floor(bits * 10) / 10);
    return text;
}

} // namespace

ResolvedLength resolveLength(const CliOptions& options, const PasswordSpace& space) {
    const Policy& policy = options.policy;
    const int longest = PasswordSpace::kMaxLength;
    const int length = options.bits ? longest : options.length;
    switch (space.fault(length)) {
    case PolicyFault::None:
        break;
    case PolicyFault::RuleWithoutClasses: {
        // --each-class when given, else the minimum of the first class that has one.
        std::string rule = "--each-class";
        for (int c = 0; c < kClassCount && !policy.eachClass; ++c)
            if (policy.minimums[c] > 0) {
                rule = minimumOption(static_cast<CharClass>(c));
                break;
            }
        return {0, rule + " cannot go with --all: it has no classes"};
    }
    case PolicyFault::RequiredClassEmpty: {
        const CharClass c = space.emptyClass();
        return {0, std::string("no character of --") + kClassNames[static_cast<int>(c)] +
                       " is left, and " + ruleFor(policy, c) + " needs one"};
    }
    case PolicyFault::NothingToDraw:
        return {0, "no character is left to draw from"};
    case PolicyFault::MinimumsPastLength:
        return {0, "the minimums add up to " + std::to_string(space.minimumLength()) +
                       " characters, more than the " +
                       (options.bits ? "longest length, " + std::to_string(longest)
                                     : "length, " + std::to_string(length))};
    }
    if (!options.bits)
        return {length, {}};
    if (const auto shortest = space.shortestLengthFor(*options.bits))
        return {*shortest, {}};
    char asked[32];
    std::snprintf(asked, sizeof asked, "%g", *options.bits);
    return {0, std::string("--bits ") + asked + " is out of reach: " + std::to_string(longest) +
                   " characters give " + tenths(space.bits(longest)) + " bits"};
}

} // namespace keswold::cli
