// SPDX-License-Identifier: GPL-3.0-or-later

// Password policies: the exact number of passwords each set of options allows,
// worked out here by formula; the law of the drawn passwords against it; the
// options that allow no password; and seeded batches.
#include "generator/generate.h"
#include "generator/password_space.h"
#include "generator/policy_batch.h"

#include "generator/batch.h"
#include "random/draw_source.h"
#include "support/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <string_view>
#include <vector>

using namespace keswold;

namespace {

// The flags are set positionally in class order: upper, lower, numeric, symbols, extended. The
// test at the end drops the last one with {true, true, true, true, false}.
constexpr ClassChoice kEveryClass{true, true, true, true, true};

// The cast to unsigned char lets codes above 127, such as "\x80", index 128 upward rather than a
// negative slot. Codes named twice are simply cleared twice.
Policy excluding(std::string_view codes, Policy policy = {}) {
    for (const char c : codes)
        policy.permitted[static_cast<unsigned char>(c)] = false;
    return policy;
}

Policy lookalikesOut(Policy policy = {}) {
    leaveOutLookalikes(policy.permitted);
    return policy;
}

// The minimums follow the same class order as ClassChoice. `each` sets the rule that every chosen
// class appears at least once.
Policy minimums(int upper, int lower, int digits, int symbols, int extended, bool each = false) {
    Policy policy;
    policy.minimums = {upper, lower, digits, symbols, extended};
    policy.eachClass = each;
    return policy;
}

// This is plain repeated multiplication in long double, so n = 0 gives 1. The count tests compare
// against it only by ratio, for example power(52, 10) for two letter cases over ten places.
long double power(long double k, int n) {
    long double p = 1;
    for (int i = 0; i < n; ++i)
        p *= k;
    return p;
}

// Passwords of `length` over classes of these sizes holding at least one of
// each: inclusion-exclusion over the set S of classes left out,
// sum (-1)^|S| (K - size of S)^length.
long double everyClassCount(const std::vector<int>& sizes, int length) {
    // This is K, the size of the whole alphabet.
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    long double sum = 0;
    // Each bitmask `left` selects one set S of classes to leave out, which gives 2^n terms. For
    // sizes {26, 10} and length 4 the sum is 36^4 − 10^4 − 26^4 + 0^4 = 1212640.
    for (unsigned left = 0; left < (1u << sizes.size()); ++left) {
        int out = 0;
        int sign = 1;
        for (std::size_t c = 0; c < sizes.size(); ++c)
            if (left & (1u << c)) {
                out += sizes[c];
                sign = -sign;
            }
        // When every class is left out, total − out is 0, so the term vanishes for any positive
        // length.
        sum += sign * power(total - out, length);
    }
    return sum;
}

// The compositions of `length` over classes of these sizes with at least
// `least[c]` of class c, each with its number of passwords:
// length! / prod(n_c!) * prod(size_c ^ n_c).
std::map<std::vector<int>, long double> compositions(const std::vector<int>& sizes,
                                                     const std::vector<int>& least, int length) {
    // The recursion gives each class but the last every count from least[c] up to what remains.
    // The last class takes the rest, and the branch is dropped if the rest is under its minimum.
    // Each map key is therefore one composition that keeps the rule.
    std::map<std::vector<int>, long double> law;
    std::vector<int> n(sizes.size());
    const auto walk = [&](auto&& self, std::size_t c, int left) -> void {
        if (c + 1 == sizes.size()) {
            if (left < least[c])
                return;
            n[c] = left;
            // tgamma(length + 1) is length!. Dividing by each n_i! and multiplying by size_i^n_i
            // gives the multinomial count. For sizes {26, 10}, least {1, 1} and length 4, the
            // compositions (1,3), (2,2) and (3,1) give 104000, 405600 and 703040.
            long double ways = std::tgamma(static_cast<long double>(length) + 1);
            for (std::size_t i = 0; i < sizes.size(); ++i)
                ways =
                    ways / std::tgamma(static_cast<long double>(n[i]) + 1) * power(sizes[i], n[i]);
            law[n] = ways;
            return;
        }
        for (int t = least[c]; t <= left; ++t) {
            n[c] = t;
            self(self, c + 1, left - t);
        }
    };
    walk(walk, 0, length);
    return law;
}

// This is the number of passwords the minimums allow: the sum over every composition. The three
// terms above add up to 1212640, the same figure inclusion-exclusion gives.
long double compositionCount(const std::vector<int>& sizes, const std::vector<int>& least,
                             int length) {
    long double sum = 0;
    for (const auto& [n, ways] : compositions(sizes, least, length))
        sum += ways;
    return sum;
}

// The fixed default seed makes each statistical check below draw the same passwords on every run,
// so a pass or a failure repeats.
std::vector<std::string> seededBatch(const PasswordSpace& space, int count, int length,
                                     PolicyDrawMethod method, std::string_view seed = "19") {
    DrawSource source(DrawSource::seedKey(seed));
    return makePolicyBatch(count, length, space, source, method);
}

const char* methodName(PolicyDrawMethod method) {
    return method == PolicyDrawMethod::Rejection ? "rejection" : "composition";
}

} // namespace

TEST(PasswordSpace, CountsWhatTheOptionsAllow) {
    // The case "a minimum chooses its class" expects digits to become drawable even though only
    // capitals are chosen. Its count is all 36^6 passwords, less those with no digit, less the
    // 6·10·26^5 with exactly one digit. The "emptied" case keeps only the capitals, because no
    // rule needs the digits.
    const struct {
        const char* what;
        ClassChoice classes;
        bool useAll = false;
        Policy policy;
        int length;
        long double expected;
    } cases[] = {
        {.what = "no policy",
         .classes = {.upper = true, .lower = true},
         .policy = {},
         .length = 10,
         .expected = power(52, 10)},
        {.what = "upper and digits, each class",
         .classes = {.upper = true, .numeric = true},
         .policy = {.eachClass = true},
         .length = 4,
         .expected = 1212640}, // 36^4 - 26^4 - 10^4
        {.what = "every class, each, 5",
         .classes = kEveryClass,
         .policy = {.eachClass = true},
         .length = 5,
         .expected = everyClassCount({26, 26, 10, 22, 127}, 5)},
        {.what = "every class, each, 99",
         .classes = kEveryClass,
         .policy = {.eachClass = true},
         .length = 99,
         .expected = everyClassCount({26, 26, 10, 22, 127}, 99)},
        // Look-alikes leave 18 capitals, 24 small letters and the digits 3 4 7 9.
        {.what = "no look-alikes, each class",
         .classes = {.upper = true, .lower = true, .numeric = true},
         .policy = lookalikesOut({.eachClass = true}),
         .length = 12,
         .expected = everyClassCount({18, 24, 4}, 12)},
        // 255 codes less 23 ASCII and 18 8-bit look-alikes, less the euro sign.
        {.what = "every code but look-alikes and the euro sign",
         .classes = {},
         .useAll = true,
         .policy = excluding("\x80", lookalikesOut()),
         .length = 8,
         .expected = power(213, 8)},
        {.what = "two capitals and three digits",
         .classes = {.upper = true, .lower = true, .numeric = true},
         .policy = minimums(2, 0, 3, 0, 0),
         .length = 8,
         .expected = compositionCount({26, 26, 10}, {2, 0, 3}, 8)},
        {.what = "a minimum chooses its class",
         .classes = {.upper = true},
         .policy = minimums(0, 0, 2, 0, 0),
         .length = 6,
         .expected = power(36, 6) - power(26, 6) - 6 * 10 * power(26, 5)},
        {.what = "each class, three symbols, no a b c",
         .classes = {.lower = true, .symbols = true},
         .policy = excluding("abc", minimums(0, 0, 0, 3, 0, true)),
         .length = 7,
         .expected = compositionCount({23, 22}, {1, 3}, 7)},
        // 127 drawable codes less the 18 look-alikes.
        {.what = "extended only, no look-alikes, each class",
         .classes = {.extended = true},
         .policy = lookalikesOut({.eachClass = true}),
         .length = 3,
         .expected = power(109, 3)},
        {.what = "a chosen class emptied that no rule needs",
         .classes = {.upper = true, .numeric = true},
         .policy = excluding("0123456789", minimums(1, 0, 0, 0, 0)),
         .length = 4,
         .expected = power(26, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PasswordSpace space(c.classes, c.useAll, c.policy);
        ASSERT_EQ(space.fault(c.length), PolicyFault::None);
        // Counts reach around 10^200 at length 99, so they are compared by ratio within 1e-15
        // rather than by difference.
        EXPECT_NEAR(static_cast<double>(space.count(c.length) / c.expected), 1.0, 1e-15);
        // The entropy is log2 of the count, so it is checked against log2 of the same formula.
        EXPECT_NEAR(space.bits(c.length), static_cast<double>(std::log2(c.expected)), 1e-9);
    }
}

// Each case is checked twice: once by the fault the space reports, and once through the full
// generate path. That path must refuse exactly when a fault is reported.
TEST(PasswordSpace, OptionsThatAllowNoPassword) {
    const struct {
        const char* what;
        ClassChoice classes;
        bool useAll = false;
        Policy policy;
        int length;
        PolicyFault fault;
    } cases[] = {
        {"each class with every code",
         {},
         true,
         {.eachClass = true},
         8,
         PolicyFault::RuleWithoutClasses},
        {"a minimum with every code",
         {},
         true,
         minimums(0, 1, 0, 0, 0),
         8,
         PolicyFault::RuleWithoutClasses},
        {"each class, all digits left out",
         {.upper = true, .numeric = true},
         false,
         excluding("0123456789", {.eachClass = true}),
         8,
         PolicyFault::RequiredClassEmpty},
        {"a digit needed, all digits left out",
         {.upper = true},
         false,
         excluding("0123456789", minimums(0, 0, 1, 0, 0)),
         8,
         PolicyFault::RequiredClassEmpty},
        {"the only class left out",
         {.numeric = true},
         false,
         excluding("0123456789"),
         8,
         PolicyFault::NothingToDraw},
        {"every code left out", {}, true, Policy{.permitted = {}}, 8, PolicyFault::NothingToDraw},
        {"minimums past the length",
         {.upper = true, .lower = true},
         false,
         minimums(3, 3, 0, 0, 0),
         5,
         PolicyFault::MinimumsPastLength},
        {"five classes in four places",
         kEveryClass,
         false,
         {.eachClass = true},
         4,
         PolicyFault::MinimumsPastLength},
        {"minimums that just fit",
         {.upper = true, .lower = true},
         false,
         minimums(3, 3, 0, 0, 0),
         6,
         PolicyFault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PasswordSpace space(c.classes, c.useAll, c.policy);
        EXPECT_EQ(space.fault(c.length), c.fault);
        // In every case of this kind the digits are the class emptied, so the empty class reported
        // must be Numeric.
        if (c.fault == PolicyFault::RequiredClassEmpty) {
            EXPECT_EQ(space.emptyClass(), CharClass::Numeric);
        }

        // An empty seed text with a count of three means only the fault decides whether a batch
        // comes back.
        GenerateOptions options{.lengthText = std::to_string(c.length),
                                .countText = "3",
                                .seedText = "",
                                .classes = c.classes,
                                .useAll = c.useAll,
                                .policy = c.policy};
        bool told = false;
        // `told` records whether the callback ran. It must run exactly when there is no fault, in
        // step with the returned batch.
        const auto batch = generatePasswords(options, [&](const std::string&) { told = true; });
        EXPECT_EQ(batch.has_value(), c.fault == PolicyFault::None);
        EXPECT_EQ(told, c.fault == PolicyFault::None);
    }
}

TEST(PasswordSpace, ShortestLengthForBits) {
    Policy only128; // codes 0-127: 7 bits a character, exactly
    // Clearing codes 128 to 255 leaves 128 codes, so ten places give exactly 70 bits. The boundary
    // case is an exact equality.
    for (int code = 128; code < 256; ++code)
        only128.permitted[code] = false;
    const struct {
        const char* what;
        ClassChoice classes;
        bool useAll;
        Policy policy;
        double bits;
        std::optional<int> length;
    } cases[] = {
        {"digits, 10^10 is 33.22 bits", {.numeric = true}, false, {}, 33.2, 10},
        {"digits, just past ten", {.numeric = true}, false, {}, 33.3, 11},
        {"exactly seventy bits", {}, true, only128, 70, 10},
        {"a fraction of a bit", {.upper = true}, false, {}, 0.5, 1},
        {"nothing shorter than five holds each class",
         kEveryClass,
         false,
         {.eachClass = true},
         1,
         5},
        {"out of reach of 99 digits", {.numeric = true}, false, {}, 329, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PasswordSpace(c.classes, c.useAll, c.policy).shortestLengthFor(c.bits), c.length);
    }
}

// The law of the drawn passwords, for rules loose and tight, by both ways of
// drawing: how many characters of each class a password holds, which class
// each place holds, and which code within its class.
TEST(PolicyBatch, EveryAllowedPasswordIsEquallyLikely) {
    // `sizes` and `least` must describe the same rule as `policy`, in class order. The expected
    // law is built from them alone, and `held[g]` indexes them in parallel with the space's
    // groups.
    const struct {
        const char* what;
        ClassChoice classes;
        Policy policy;
        int length;
        std::vector<int> sizes; // of the chosen classes, in class order
        std::vector<int> least;
    } cases[] = {
        {"upper and digits, each class, 4",
         {.upper = true, .numeric = true},
         {.eachClass = true},
         4,
         {26, 10},
         {1, 1}},
        {"three digits and two symbols of 8",
         {.lower = true, .numeric = true, .symbols = true},
         minimums(0, 0, 3, 2, 0),
         8,
         {26, 10, 22},
         {0, 3, 2}},
        {"every class, each, 5",
         kEveryClass,
         {.eachClass = true},
         5,
         {26, 26, 10, 22, 127},
         {1, 1, 1, 1, 1}},
        {"every class but look-alikes, each, 9",
         kEveryClass,
         lookalikesOut({.eachClass = true}),
         9,
         {18, 24, 4, 15, 109},
         {1, 1, 1, 1, 1}},
        {"upper and lower, four capitals of 6",
         {.upper = true, .lower = true},
         minimums(4, 0, 0, 0, 0),
         6,
         {26, 26},
         {4, 0}},
    };
    constexpr int kPasswords = 20000;
    for (const auto& c : cases) {
        const PasswordSpace space(c.classes, false, c.policy);
        ASSERT_EQ(space.fault(c.length), PolicyFault::None) << c.what;
        // `total` should equal the space's count. Each `meanHeld[g] / total` is the expected
        // number of class-g characters in one password.
        const auto law = compositions(c.sizes, c.least, c.length);
        long double total = 0;
        std::vector<long double> meanHeld(c.sizes.size()); // times the total
        for (const auto& [n, ways] : law) {
            total += ways;
            for (std::size_t g = 0; g < n.size(); ++g)
                meanHeld[g] += n[g] * ways;
        }
        // Each code maps to its group index in the space, or to −1 if no group holds it. Any drawn
        // code at −1 is therefore an outright failure.
        std::array<signed char, 256> groupOf;
        groupOf.fill(-1);
        for (std::size_t g = 0; g < space.groups().size(); ++g)
            for (const unsigned char code : space.groups()[g].codes)
                groupOf[code] = static_cast<signed char>(g);

        // Both ways of drawing are held to the same law, whichever one drawMethodFor would pick
        // for this rule.
        for (const auto method : {PolicyDrawMethod::Rejection, PolicyDrawMethod::Composition}) {
            SCOPED_TRACE(std::string(c.what) + ", " + methodName(method));
            const auto batch = seededBatch(space, kPasswords, c.length, method);
            ASSERT_EQ(batch.size(), std::size_t{kPasswords});
            std::map<std::vector<int>, int> seen;
            std::vector<std::vector<int>> atPlace(c.length, std::vector<int>(c.sizes.size()));
            std::array<std::uint64_t, 256> codes{};
            for (const std::string& password : batch) {
                ASSERT_EQ(password.size(), std::size_t(c.length));
                std::vector<int> held(c.sizes.size());
                for (int i = 0; i < c.length; ++i) {
                    const auto code = static_cast<unsigned char>(password[i]);
                    const int g = groupOf[code];
                    ASSERT_GE(g, 0) << "code " << int(code) << " is not allowed";
                    ++held[g];
                    ++atPlace[i][g];
                    ++codes[code];
                }
                ++seen[held];
            }

            // A composition is expected kPasswords · ways / total times. Indexing `seen[n]` adds
            // zero entries for compositions never drawn, so they still count as cells.
            std::vector<std::pair<double, double>> cells;
            for (const auto& [n, ways] : law)
                cells.emplace_back(seen[n], static_cast<double>(kPasswords * ways / total));
            // Any drawn composition absent from the law holds too few of some class.
            for (const auto& [n, times] : seen)
                EXPECT_TRUE(law.count(n)) << "a password breaks the rule";
            const Pearson held = pearson(cells);
            // The Pearson check runs only when held.df is positive.
            if (held.df > 0) {
                EXPECT_LT(held.statistic, chiSquareOneInAMillion(held.df)) << "classes held";
            }
            // If every allowed password is equally likely, each place holds class g with
            // probability mean count / length. For upper and digits at length 4, the mean is
            // 3024320 / 1212640 ≈ 2.49 capitals, so each place expects about 12470 capitals out of
            // 20000.
            for (int i = 0; i < c.length; ++i) {
                cells.clear();
                for (std::size_t g = 0; g < c.sizes.size(); ++g)
                    cells.emplace_back(atPlace[i][g], static_cast<double>(kPasswords * meanHeld[g] /
                                                                          total / c.length));
                const Pearson place = pearson(cells);
                EXPECT_LT(place.statistic, chiSquareOneInAMillion(place.df)) << "place " << i;
            }
            // Within each group every code should be equally frequent. The test therefore has
            // group size − 1 degrees of freedom, counting only the codes that group holds.
            for (const auto& group : space.groups()) {
                AllowedCodes in{};
                for (const unsigned char code : group.codes)
                    in[code] = true;
                EXPECT_LT(chiSquare(codes, in),
                          chiSquareOneInAMillion(static_cast<int>(group.codes.size()) - 1))
                    << "codes of class " << static_cast<int>(group.charClass);
            }
        }
    }
}

TEST(PolicyBatch, LooseRulesAreDrawnByRejectionTightOnesByComposition) {
    const PasswordSpace loose({.upper = true, .lower = true, .numeric = true}, false,
                              {.eachClass = true});
    // At length 3 over 62 codes, 3!·26·26·10 = 40560 of the 62^3 = 238328 passwords pass, about 17
    // %.
    EXPECT_EQ(drawMethodFor(loose, 16), PolicyDrawMethod::Rejection);  // 94 % pass
    EXPECT_EQ(drawMethodFor(loose, 4), PolicyDrawMethod::Rejection);   // 31 %
    EXPECT_EQ(drawMethodFor(loose, 3), PolicyDrawMethod::Composition); // 17 %
    // Five classes in five places allow only passwords holding exactly one of each class.
    EXPECT_EQ(drawMethodFor(PasswordSpace(kEveryClass, false, {.eachClass = true}), 5),
              PolicyDrawMethod::Composition);
}

TEST(PolicyBatch, SeededBatchesRepeat) {
    const auto batch = [](const Policy& policy, const char* seed, const char* length = "12",
                          ClassChoice classes = kEveryClass) {
        // The `->` dereferences the optional result without a check, so each policy here must
        // yield a batch.
        return generatePasswords({.lengthText = length,
                                  .countText = "50",
                                  .seedText = seed,
                                  .classes = classes,
                                  .seeding = Seeding::Seed,
                                  .policy = policy})
            ->passwords;
    };
    for (const Policy& policy :
         {Policy{.eachClass = true}, minimums(0, 0, 6, 4, 0), lookalikesOut(excluding("xyz"))}) {
        // The same seed must repeat the batch, and a different seed must change it.
        EXPECT_EQ(batch(policy, "5"), batch(policy, "5"));
        EXPECT_NE(batch(policy, "5"), batch(policy, "6"));
    }
    // Codes left out and no rule: the plain batch over the codes left.
    AllowedCodes left = allowedCodes(kEveryClass);
    left['x'] = left['y'] = left['z'] = false;
    DrawSource source(DrawSource::seedKey("5"));
    // Leaving codes out with no rule must draw exactly as makeBatch does over the codes left. Both
    // start from seed "5".
    EXPECT_EQ(batch(excluding("xyz"), "5"), makeBatch(50, 12, left, source));

    // A change to the draws under a policy changes these: say why when it does.
    const auto first = [&](const Policy& policy, const char* length) {
        // The extended class is left out, so the pinned strings below hold only ASCII.
        const auto all = batch(policy, "7", length, {true, true, true, true, false});
        return std::vector<std::string>(all.begin(), all.begin() + 3);
    };
    EXPECT_EQ(first({.eachClass = true}, "5"),
              (std::vector<std::string>{")F1Uv", "S0%rY", "/3QkU"}));
    EXPECT_EQ(
        first({.eachClass = true}, "16"),
        (std::vector<std::string>{"xZp:80$k8U6P8WoB", "vHMg;:us:zn)9V3b", "1'Sah2OWl\"Mv'fFh"}));
    EXPECT_EQ(first(minimums(0, 0, 8, 2, 0), "12"),
              (std::vector<std::string>{"?18H,78X3497", "635470&9Z9!e", "$G52;k438330"}));
}
