// SPDX-License-Identifier: GPL-3.0-or-later

// Runs, sequences and the first and last character: the exact count against
// every password of a small alphabet written out and checked by hand, the
// law of the drawn passwords against that same list, and seeded batches.
#include "generator/generate.h"
#include "generator/password_space.h"
#include "generator/policy_batch.h"

#include "random/draw_source.h"
#include "support/stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace keswold;

namespace {

constexpr std::uint8_t kUpper = 1 << 0;
constexpr std::uint8_t kLower = 1 << 1;
constexpr std::uint8_t kDigits = 1 << 2;
constexpr std::uint8_t kSymbols = 1 << 3;

// A policy whose passwords hold only the codes of `alphabet`.
Policy over(std::string_view alphabet, ShapeRules shape, Policy policy = {}) {
    policy.permitted = {};
    for (const char c : alphabet)
        policy.permitted[static_cast<unsigned char>(c)] = true;
    policy.shape = shape;
    return policy;
}

// The class of an ASCII character, as a bit of ShapeRules' class sets.
std::uint8_t classBit(char c) {
    if (c >= 'A' && c <= 'Z')
        return kUpper;
    if (c >= 'a' && c <= 'z')
        return kLower;
    if (c >= '0' && c <= '9')
        return kDigits;
    return kSymbols;
}

// Whether a password holds the rules, read straight off their wording: no
// window of maxRepeat + 1 equal characters, no window of noSequence
// characters stepping by +1 throughout or by -1 throughout, the ends from
// their classes, and at least the minimum of each class.
bool allowedByHand(const std::string& p, const Policy& policy) {
    const ShapeRules& r = policy.shape;
    const auto window = [&](int size, auto same) {
        for (std::size_t i = 0; size > 0 && i + static_cast<std::size_t>(size) <= p.size(); ++i) {
            bool all = true;
            for (std::size_t j = i + 1; j < i + static_cast<std::size_t>(size); ++j)
                all = all && same(p[j - 1], p[j]);
            if (all)
                return true;
        }
        return false;
    };
    if (r.maxRepeat > 0 && window(r.maxRepeat + 1, [](char a, char b) { return a == b; }))
        return false;
    if (r.noSequence > 0 && (window(r.noSequence, [](char a, char b) { return b == a + 1; }) ||
                             window(r.noSequence, [](char a, char b) { return b == a - 1; })))
        return false;
    if (r.firstClasses && !(r.firstClasses & classBit(p.front())))
        return false;
    if (r.lastClasses && !(r.lastClasses & classBit(p.back())))
        return false;
    for (int c = 0; c < 4; ++c) {
        int held = 0;
        for (const char ch : p)
            held += classBit(ch) == 1 << c;
        if (held < policy.minimums[static_cast<std::size_t>(c)])
            return false;
    }
    return true;
}

// Every password of `length` over `alphabet` that the rules allow.
std::vector<std::string> allowedList(std::string_view alphabet, const Policy& policy, int length) {
    std::vector<std::string> list;
    std::string p(static_cast<std::size_t>(length), alphabet[0]);
    std::vector<std::size_t> digit(p.size(), 0);
    for (;;) {
        if (allowedByHand(p, policy))
            list.push_back(p);
        std::size_t i = 0;
        for (; i < p.size(); ++i) {
            if (++digit[i] < alphabet.size()) {
                p[i] = alphabet[digit[i]];
                break;
            }
            digit[i] = 0;
            p[i] = alphabet[0];
        }
        if (i == p.size()) {
            std::sort(list.begin(), list.end());
            return list;
        }
    }
}

// Classes that hold every character of the alphabets below.
constexpr ClassChoice kAscii{.upper = true, .lower = true, .numeric = true, .symbols = true};

struct Case {
    const char* what;
    std::string_view alphabet;
    Policy policy;
};

// Rule sets alone and together, over alphabets where runs and sequences are
// common: "789:;" steps from the digits into the symbols.
const Case kCases[] = {
    {"no repeats", "abc", over("abc", {.maxRepeat = 1})},
    {"two in a row", "ab1", over("ab1", {.maxRepeat = 2})},
    {"no abc, no cba", "abcd", over("abcd", {.noSequence = 3})},
    {"no four in sequence, across classes", "789:;", over("789:;", {.noSequence = 4})},
    {"a capital first", "AB01", over("AB01", {.firstClasses = kUpper})},
    {"no symbol last", "a9:;", over("a9:;", {.lastClasses = kLower | kDigits})},
    {"repeats and sequences", "abcx", over("abcx", {.maxRepeat = 1, .noSequence = 3})},
    {"runs of two, sequences of three, letter first, digit last", "AB12",
     over("AB12",
          {.maxRepeat = 2, .noSequence = 3, .firstClasses = kUpper, .lastClasses = kDigits})},
    {"a letter and a digit, no sequence", "ab12",
     over("ab12", {.noSequence = 3}, {.minimums = {0, 1, 1, 0, 0}})},
    {"two digits, no repeats, a letter first", "ab123",
     over("ab123", {.maxRepeat = 1, .firstClasses = kLower}, {.minimums = {0, 0, 2, 0, 0}})},
    {"a capital and a symbol, no sequence, symbol last", "AB:;a",
     over("AB:;a", {.noSequence = 3, .lastClasses = kSymbols}, {.minimums = {1, 0, 0, 1, 0}})},
};

} // namespace

TEST(ShapeRules, CountIsExactForEveryLength) {
    for (const Case& c : kCases) {
        const PasswordSpace space(kAscii, false, c.policy);
        for (int length = 1; length <= 7; ++length) {
            SCOPED_TRACE(std::string(c.what) + ", length " + std::to_string(length));
            const auto expected =
                static_cast<long double>(allowedList(c.alphabet, c.policy, length).size());
            EXPECT_EQ(space.count(length), expected);
            EXPECT_EQ(space.fault(length) == PolicyFault::None, expected > 0);
        }
    }
}

TEST(ShapeRules, CountHoldsAtFullLengthAndEveryCode) {
    // 255 codes, no code twice in a row: 255 * 254^98. Every class, a capital
    // first and a digit last: 26 * k^97 * 10 over the k codes of the classes.
    const PasswordSpace noRepeat({}, true, {.shape = {.maxRepeat = 1}});
    EXPECT_NEAR(noRepeat.bits(99), std::log2(255.0) + 98 * std::log2(254.0), 1e-9);
    const PasswordSpace ends({true, true, true, true, true}, false,
                             {.shape = {.firstClasses = kUpper, .lastClasses = kDigits}});
    const int codes = ends.allowedCount();
    EXPECT_NEAR(ends.bits(99), std::log2(26.0 * 10) + 97 * std::log2(double(codes)), 1e-9);
}

// The batches against the list of what the rules allow: every password on
// it drawn, nothing off it, and the whole passwords, each place and each pair
// of places as often as a uniform draw over the list makes them.
TEST(ShapeRules, EveryAllowedPasswordIsEquallyLikely) {
    constexpr int kLength = 4;
    constexpr int kPasswords = 30000;
    for (const Case& c : kCases) {
        const PasswordSpace space(kAscii, false, c.policy);
        const auto list = allowedList(c.alphabet, c.policy, kLength);
        ASSERT_GT(list.size(), 0u) << c.what;
        ASSERT_LE(list.size(), 1000u) << c.what << ": too many for each to be seen";
        for (const auto method : {PolicyDrawMethod::Rejection, PolicyDrawMethod::Composition}) {
            SCOPED_TRACE(std::string(c.what) +
                         (method == PolicyDrawMethod::Rejection ? ", rejection" : ", composition"));
            DrawSource source(DrawSource::seedKey("23"));
            const auto batch = makePolicyBatch(kPasswords, kLength, space, source, method);
            ASSERT_EQ(batch.size(), std::size_t{kPasswords});

            std::map<std::string, int> seen;
            for (const std::string& p : batch)
                ++seen[p];
            for (const auto& [p, times] : seen)
                EXPECT_TRUE(std::binary_search(list.begin(), list.end(), p)) << p;
            // A password expected 30 times or more is missed less than once
            // in 10^13.
            EXPECT_EQ(seen.size(), list.size());

            const double each = double(kPasswords) / double(list.size());
            std::vector<std::pair<double, double>> cells;
            for (const std::string& p : list)
                cells.emplace_back(seen[p], each);
            const Pearson whole = pearson(cells);
            EXPECT_LT(whole.statistic, chiSquareOneInAMillion(whole.df)) << "whole passwords";

            // Each place, and each pair of places, against the list's own law.
            for (int i = 0; i < kLength; ++i)
                for (int j = i; j < kLength; ++j) {
                    std::map<std::pair<char, char>, double> expected;
                    std::map<std::pair<char, char>, double> observed;
                    for (const std::string& p : list)
                        expected[{p[i], p[j]}] += each;
                    for (const std::string& p : batch)
                        ++observed[{p[i], p[j]}];
                    cells.clear();
                    for (const auto& [pair, e] : expected)
                        cells.emplace_back(observed[pair], e);
                    const Pearson places = pearson(cells);
                    if (places.df > 0) {
                        EXPECT_LT(places.statistic, chiSquareOneInAMillion(places.df))
                            << "places " << i << " and " << j;
                    }
                }
        }
    }
}

TEST(ShapeRules, RulesThatLeaveNoPassword) {
    const struct {
        const char* what;
        ClassChoice classes;
        Policy policy;
        int length;
        PolicyFault fault;
    } cases[] = {
        {"one code, no repeats, two places",
         {.numeric = true},
         over("7", {.maxRepeat = 1}),
         2,
         PolicyFault::NoneOfThisLength},
        {"one code, no repeats, one place",
         {.numeric = true},
         over("7", {.maxRepeat = 1}),
         1,
         PolicyFault::None},
        {"a digit first, no digit chosen",
         {.upper = true},
         {.shape = {.firstClasses = kDigits}},
         8,
         PolicyFault::FirstOrLastEmpty},
        {"a symbol last, every symbol left out",
         {.lower = true, .symbols = true},
         over("abc", {.lastClasses = kSymbols}),
         8,
         PolicyFault::FirstOrLastEmpty},
        {"a capital first and a digit last in one place",
         {.upper = true, .numeric = true},
         {.shape = {.firstClasses = kUpper, .lastClasses = kDigits}},
         1,
         PolicyFault::NoneOfThisLength},
        {"A1, no repeats, a capital at both ends of two",
         {.upper = true, .numeric = true},
         over("A1", {.maxRepeat = 1, .firstClasses = kUpper, .lastClasses = kUpper}),
         2,
         PolicyFault::NoneOfThisLength},
        {"long runs and sequences over high minimums",
         {true, true, true, true, false},
         {.minimums = {20, 20, 20, 20, 0}, .shape = {.maxRepeat = 99, .noSequence = 99}},
         99,
         PolicyFault::ShapeUncountable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PasswordSpace space(c.classes, false, c.policy);
        EXPECT_EQ(space.fault(c.length), c.fault);
        const auto batch = generatePasswords({.lengthText = std::to_string(c.length),
                                              .countText = "3",
                                              .seedText = "1",
                                              .classes = c.classes,
                                              .seeding = Seeding::Seed,
                                              .policy = c.policy});
        EXPECT_EQ(batch.has_value(), c.fault == PolicyFault::None);
    }
}

// Long runs and sequences over every class: too many states to count up to
// 99 characters, few when the length is known; and rules longer than the
// password change nothing.
TEST(ShapeRules, AKnownLengthIsCountedOnlyThatFar) {
    const Policy policy{.eachClass = true, .shape = {.maxRepeat = 60, .noSequence = 60}};
    const ClassChoice every{true, true, true, true, true};
    EXPECT_EQ(PasswordSpace(every, false, policy).fault(12), PolicyFault::ShapeUncountable);
    const PasswordSpace twelve(every, false, policy, 12);
    ASSERT_EQ(twelve.fault(12), PolicyFault::None);
    EXPECT_NEAR(static_cast<double>(twelve.count(12) / twelve.classCount(12)), 1.0, 1e-15);
}

// Rules that keep few of the passwords drawn are refused by how long the
// drawing would take, never left to run.
TEST(ShapeRules, DrawsThatWouldTakeTooLongAreRefused) {
    // Two codes, none twice in a row: 2 passwords of every length in 2^n.
    // Drawn a character at a time, each try counted as a whole password of
    // 128 keystream bytes a code.
    const PasswordSpace space({.upper = true}, false, over("AB", {.maxRepeat = 1}));
    EXPECT_FALSE(shapeDrawTooSlow(space, 32767, 7)); // 1.9 * 10^9 bytes
    EXPECT_TRUE(shapeDrawTooSlow(space, 32767, 8));  // 4.3 * 10^9
    EXPECT_FALSE(shapeDrawTooSlow(space, 1, 20));
    DrawSource source(DrawSource::seedKey("1"));
    EXPECT_THROW(makePolicyBatch(32767, 8, space, source), std::invalid_argument);

    // With each class as well, whole passwords are drawn: 2 of 2^n - 2.
    const PasswordSpace each({.upper = true, .numeric = true}, false,
                             over("A0", {.maxRepeat = 1}, {.eachClass = true}));
    EXPECT_FALSE(shapeDrawTooSlow(each, 32767, 7)); // 2.1 * 10^6 passwords
    EXPECT_TRUE(shapeDrawTooSlow(each, 32767, 8));  // 4.2 * 10^6
}

// Drawn whole under each class, and a character at a time without a class
// rule.
TEST(ShapeRules, SeededBatchesRepeat) {
    const ShapeRules rules{
        .maxRepeat = 1, .noSequence = 3, .firstClasses = kUpper | kLower, .lastClasses = kDigits};
    const auto batch = [&](const char* seed, bool eachClass) {
        return generatePasswords({.lengthText = "12",
                                  .countText = "50",
                                  .seedText = seed,
                                  .classes = {true, true, true, true, false},
                                  .seeding = Seeding::Seed,
                                  .policy = {.eachClass = eachClass, .shape = rules}})
            ->passwords;
    };
    // A change to the draws under these rules changes these: say why when it does.
    const std::vector<std::string> pinned[] = {
        {"MyzAM<ADeDV2", "h!Dt3-$ZV+-3", "aUMU+OQzm8n1"},
        {"E@Voq5hT@qL5", "ehd:2B&>QjY6", "Wd->RXji+b69"},
    };
    for (const bool eachClass : {false, true}) {
        SCOPED_TRACE(eachClass ? "each class" : "no class rule");
        EXPECT_EQ(batch("5", eachClass), batch("5", eachClass));
        EXPECT_NE(batch("5", eachClass), batch("6", eachClass));
        const auto all = batch("7", eachClass);
        EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3), pinned[eachClass]);
    }
}
