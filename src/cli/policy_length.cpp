// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/policy_length.h"

#include "generator/policy_batch.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace keswold::cli {
namespace {

// The option names of the classes, in CharClass order.
constexpr const char* kClassNames[kClassCount] = {"upper", "lower", "digits", "symbols",
                                                  "extended"};

// CharClass values index kClassNames directly, so the enum order and the name order must agree:
// class 2 gives "--min-digits".
std::string minimumOption(CharClass c) {
    return std::string("--min-") + kClassNames[static_cast<int>(c)];
}

// The option that asks for a class: its minimum, or else --each-class.
std::string ruleFor(const Policy& policy, CharClass c) {
    // A zero minimum is read as the class having been required through --each-class, so that
    // option is named instead.
    return policy.minimums[static_cast<int>(c)] > 0 ? minimumOption(c) : "--each-class";
}

// The classes of a --first or --last bit set, as the option takes them.
std::string classList(std::uint8_t classes) {
    // Bit c of the set stands for class c, and a comma goes only between names: bits 0 and 2
    // (0b00101) give "upper,digits".
    std::string list;
    for (int c = 0; c < kClassCount; ++c)
        if (classes >> c & 1)
            list.append(list.empty() ? "" : ",").append(kClassNames[c]);
    return list;
}

// Each shape rule given, as it was given, with the policy that leaves it out.
std::vector<std::pair<std::string, Policy>> shapeRulesOf(const Policy& policy) {
    // Each pair copies the whole policy and clears only its own shape field, so trying the copy
    // shows whether that rule alone forbids every password. Rules not given (zero) are skipped.
    std::vector<std::pair<std::string, Policy>> rules;
    const auto add = [&](bool given, std::string text, auto clear) {
        if (!given)
            return;
        Policy without = policy;
        clear(without.shape);
        rules.emplace_back(std::move(text), without);
    };
    const ShapeRules& shape = policy.shape;
    // Messages list the rules in this order: --max-repeat, --no-sequence, --first, --last.
    add(shape.maxRepeat > 0, "--max-repeat " + std::to_string(shape.maxRepeat),
        [](ShapeRules& r) { r.maxRepeat = 0; });
    add(shape.noSequence > 0, "--no-sequence " + std::to_string(shape.noSequence),
        [](ShapeRules& r) { r.noSequence = 0; });
    add(shape.firstClasses != 0, "--first " + classList(shape.firstClasses),
        [](ShapeRules& r) { r.firstClasses = 0; });
    add(shape.lastClasses != 0, "--last " + classList(shape.lastClasses),
        [](ShapeRules& r) { r.lastClasses = 0; });
    return rules;
}

// Builds the policies too and keeps only their texts, in the same order as shapeRulesOf.
std::vector<std::string> givenRules(const Policy& policy) {
    std::vector<std::string> names;
    for (const auto& rule : shapeRulesOf(policy))
        names.push_back(rule.first);
    return names;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    // The separator before each name is chosen by its place: none for the first, " and " for the
    // last, ", " otherwise. Three names give "a" + ", b" + " and c"; an empty list gives an empty
    // string.
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ").append(names[i]);
    return text;
}

// --first or --last that names no code the other options leave: the options
// that took its codes away, or else the classes chosen.
std::string endFault(const CliOptions& options, const PasswordSpace& space) {
    // When the first position is not the empty one, the fault is taken to be the last position's.
    const bool first = space.firstEmpty();
    const std::uint8_t classes =
        first ? options.policy.shape.firstClasses : options.policy.shape.lastClasses;
    const std::string rule = (first ? "--first " : "--last ") + classList(classes);
    // Sets only the named classes, through the kClassFlags member pointers, to get the codes those
    // classes hold.
    ClassChoice named;
    for (int c = 0; c < kClassCount; ++c)
        named.*kClassFlags[c] = (classes >> c & 1) != 0;
    const AllowedCodes ofNamed = allowedCodes(named);
    // Every code permitted and no shape rules: `whole` holds what the chosen classes give before
    // any restriction in leftOut narrows it.
    Policy unfiltered = options.policy;
    unfiltered.permitted = everyCode();
    unfiltered.shape = {}; // only the codes are wanted here
    const PasswordSpace whole(options.classes, options.useAll, unfiltered);
    std::vector<std::string> cutBy;
    // A restriction is blamed when it removed at least one code that is both in a named class and
    // in the unrestricted chosen set; --first digits with an --exclude of every digit names that
    // --exclude.
    for (const CliOptions::LeftOut& left : options.leftOut) {
        bool cut = false;
        for (std::size_t code = 0; code < left.codes.size(); ++code)
            cut |= left.codes[code] && ofNamed[code] && whole.allowed()[code];
        if (cut)
            cutBy.push_back(left.option);
    }
    if (!cutBy.empty())
        return rule + " and " + listed(cutBy) + " leave no character in common";
    // No restriction is to blame, so the named classes share nothing with the chosen ones; a class
    // also counts as chosen when it has a positive minimum.
    std::vector<std::string> chosen;
    for (int c = 0; c < kClassCount; ++c)
        if (options.classes.*kClassFlags[c] || options.policy.minimums[c] > 0)
            chosen.push_back(std::string("--") + kClassNames[c]);
    return rule + " and the classes chosen (" + listed(chosen) + ") have no character in common";
}

// The shape rules that, with the other options, leave no password of
// `length`: those without which some password would be left, or all of them.
std::string collision(const CliOptions& options, const PasswordSpace& space, int length) {
    // A rule is named when dropping it alone leaves some password of this length. If no single
    // rule does, every given rule is named together.
    const auto rules = shapeRulesOf(options.policy);
    std::vector<std::string> named;
    for (const auto& [text, without] : rules)
        if (PasswordSpace(options.classes, options.useAll, without, length).count(length) > 0)
            named.push_back(text);
    if (named.empty())
        named = givenRules(options.policy);
    // Singular and plural follow the counts, e.g. "--max-repeat 1 and --no-sequence 2 leave no
    // password of 4 characters over the 10 codes the other options allow".
    const int codes = space.allowedCount();
    return listed(named) + (named.size() == 1 ? " leaves" : " leave") + " no password of " +
           std::to_string(length) + " characters over the " + std::to_string(codes) +
           (codes == 1 ? " code" : " codes") + " the other options allow";
}

std::string tenths(double bits) {
    char text[32];
    // Rounding down keeps the figure from overstating: 39.97 bits gives floor(399.7) / 10 = 39.9,
    // where "%.1f" alone would print 40.0.
    std::snprintf(text, sizeof text, "%.1f", std::floor(bits * 10) / 10);
    return text;
}

} // namespace

// Under --bits the space is judged at kMaxLength, since the length is picked only afterwards. Each
// fault yields length 0 and a one-line message; the one exception is NoneOfThisLength under
// --bits, which goes on to the search.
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
        // The loop does not run when --each-class is given, so that option keeps precedence over
        // any minimum.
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
    case PolicyFault::FirstOrLastEmpty:
        return {0, endFault(options, space)};
    case PolicyFault::ShapeUncountable:
        return {0, listed(givenRules(policy)) +
                       " with these minimums are too many cases to count exactly; lower the "
                       "minimums or the rules"};
    case PolicyFault::NoneOfThisLength:
        if (options.bits) // a shorter length may still have passwords
            break;
        return {0, collision(options, space, length)};
    case PolicyFault::MinimumsPastLength:
        // Under --bits the minimums are compared with the longest length, since any shorter one
        // fails too.
        return {0, "the minimums add up to " + std::to_string(space.minimumLength()) +
                       " characters, more than the " +
                       (options.bits ? "longest length, " + std::to_string(longest)
                                     : "length, " + std::to_string(length))};
    }
    // Without --bits, the length already checked is the answer.
    if (!options.bits)
        return {length, {}};
    // Empty when no length up to kMaxLength reaches the bits asked.
    if (const auto shortest = space.shortestLengthFor(*options.bits))
        return {*shortest, {}};
    // Under shape rules a longer password can hold fewer: the most any gives.
    int best = longest;
    // Scans downward and replaces only on a strictly larger count, so ties keep the longer length.
    // The message adds "the most any length gives" only when the best is not the longest.
    for (int n = longest; n >= 1; --n)
        if (space.count(n) > space.count(best))
            best = n;
    char asked[32];
    // "%g" prints the bits as given, without trailing zeros: 128 rather than 128.000000.
    std::snprintf(asked, sizeof asked, "%g", *options.bits);
    return {0, std::string("--bits ") + asked + " is out of reach: " + std::to_string(best) +
                   (best == 1 ? " character gives " : " characters give ") +
                   tenths(space.bits(best)) + " bits" +
                   (best == longest ? "" : ", the most any length gives")};
}

std::string shapeDrawFault(const CliOptions& options, const PasswordSpace& space, int count,
                           int length) {
    // Empty whenever shapeDrawTooSlow finds the draw fast enough.
    if (!shapeDrawTooSlow(space, count, length))
        return {};
    char share[32];
    // Shows how many drawn passwords it takes to keep one, to three significant digits: a share of
    // 0.01 prints "100".
    std::snprintf(share, sizeof share, "%.3g", 1 / shapeShare(space, length));
    const std::vector<std::string> rules = givenRules(options.policy);
    return listed(rules) + (rules.size() == 1 ? " keeps" : " keep") + " 1 in " + share +
           " of the passwords drawn, too few to make " + std::to_string(count) + " of " +
           std::to_string(length) +
           " characters in a moment; loosen the rules, or ask for fewer or shorter passwords";
}

} // namespace keswold::cli
