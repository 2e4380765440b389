// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/generate.h"

#include "generator/batch.h"
#include "random/draw_source.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace keswold;

namespace {

// Only the length, count and seed texts are set; the seeding mode, the classes and useAll keep the
// GenerateOptions defaults, so a test sets them itself when it needs another mode.
GenerateOptions withFields(const char* length, const char* count, const char* seed = "") {
    GenerateOptions options;
    options.lengthText = length;
    options.countText = count;
    options.seedText = seed;
    return options;
}

} // namespace

// An empty GenerateOptions is accepted: its seed text comes back as "0", and it gives ten
// passwords of ten letters each.
TEST(GenerateProcedure, DefaultOptionsGiveTenPasswordsOfTenLetters) {
    const auto batch = generatePasswords(GenerateOptions{});
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->seedText, "0");
    ASSERT_EQ(batch->passwords.size(), 10u);
    for (const std::string& p : batch->passwords) {
        ASSERT_EQ(p.size(), 10u);
        for (const char c : p)
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << p;
    }
}

// Each case has a length or count that reads as exactly zero: empty, non-numeric or "0.0" all
// count as zero. The seed callback must never fire, so the refusal comes before the seed text is
// rewritten. Compare the next test, where a count of "-5" or "0.4" is accepted: the check applies
// to the value as read, before any rounding or clamping.
TEST(GenerateProcedure, ZeroLengthOrCountIsRefusedBeforeAnythingElse) {
    const struct {
        const char* length;
        const char* count;
    } refused[] = {{"0", "10"}, {"10", "0"}, {"10", ""}, {"10", "abc"},
                   {"0", "0"},  {"0", "-5"}, {"", "10"}, {"0.0", "3"}};
    for (const auto& r : refused) {
        bool told = false;
        const auto batch = generatePasswords(withFields(r.length, r.count, "abc"),
                                             [&](const std::string&) { told = true; });
        EXPECT_FALSE(batch) << r.length << " x " << r.count;
        EXPECT_FALSE(told) << "a refusal goes no further";
    }
}

// With every class off and useAll false, both canGenerate and generatePasswords refuse. useAll
// alone is enough to generate. The pointer array lets the loop switch on exactly one of the five
// classes in each pass, and any one of them is enough.
TEST(GenerateProcedure, NothingToDrawFromIsRefused) {
    GenerateOptions options;
    options.classes = {};
    EXPECT_FALSE(canGenerate(options.classes, false));
    EXPECT_FALSE(generatePasswords(options));
    options.useAll = true;
    EXPECT_TRUE(canGenerate(options.classes, true));
    EXPECT_TRUE(generatePasswords(options));
    for (int which = 0; which < 5; ++which) {
        ClassChoice one;
        bool* flags[] = {&one.upper, &one.lower, &one.numeric, &one.symbols, &one.extended};
        *flags[which] = true;
        EXPECT_TRUE(canGenerate(one, false)) << which;
    }
}

// Worked cases: a count of "2.5" gives 2 and "3.5" gives 4 (half to even); "4e4" and "9e99" stop
// at 32767; a negative count gives 0 entries. A length of "-3" or "0.5" gives empty passwords, and
// "12abc" is read as 12 because only the leading number counts. Seed "007" comes back as "7".
TEST(GenerateProcedure, CountIsRoundedHalfToEvenAndLengthLikewise) {
    const struct {
        const char* length;
        const char* count;
        std::size_t entries;
        std::size_t size;
    } cases[] = {
        {"3", "-5", 0, 3},      {"3", "0.4", 0, 3},      {"3", "2.5", 2, 3},
        {"3", "3.5", 4, 3},     {"3", "1e3", 1000, 3},   {"3", "32e3", 32000, 3},
        {"3", "4e4", 32767, 3}, {"3", "9e99", 32767, 3}, {"-3", "4", 4, 0},
        {"2.5", "1", 1, 2},     {"0.5", "1", 1, 0},      {"12abc", "7x", 7, 12},
    };
    for (const auto& c : cases) {
        const auto batch = generatePasswords(withFields(c.length, c.count, "007"));
        ASSERT_TRUE(batch) << c.length << " x " << c.count;
        EXPECT_EQ(batch->seedText, "7");
        EXPECT_EQ(batch->passwords.size(), c.entries) << c.count;
        for (const std::string& p : batch->passwords)
            ASSERT_EQ(p.size(), c.size) << c.length;
    }
}

// The seed text is rewritten in both modes, and the callback gets the same text as
// batch->seedText. "1e400" overflows to the largest double, "-0" becomes "0", and a leading blank
// is dropped.
TEST(GenerateProcedure, SeedTextIsRewrittenInEitherModeAndToldBeforeTheBatch) {
    const struct {
        const char* typed;
        const char* rewritten;
    } cases[] = {{"", "0"},       {"abc", "0"},      {"007", "7"},
                 {"12abc", "12"}, {"-0.50", "-0.5"}, {"1e400", "1.7976931348623157e+308"},
                 {" 42", "42"},   {"-0", "0"}};
    for (const Seeding seeding : {Seeding::Timer, Seeding::Seed}) {
        for (const auto& c : cases) {
            GenerateOptions options = withFields("4", "2", c.typed);
            options.seeding = seeding;
            std::string told;
            const auto batch =
                generatePasswords(options, [&](const std::string& seed) { told = seed; });
            ASSERT_TRUE(batch);
            EXPECT_EQ(batch->seedText, c.rewritten) << c.typed;
            EXPECT_EQ(told, c.rewritten) << c.typed;
        }
    }
}

// These passwords are pinned for seed 7, so any change to how the seed keys the draw source or how
// codes become letters shows up here.
TEST(GenerateProcedure, SeedModeRepeatsItsBatchAndMatchesTheDrawSource) {
    GenerateOptions options = withFields("10", "3", "007");
    options.seeding = Seeding::Seed;
    const auto first = generatePasswords(options);
    ASSERT_TRUE(first);
    // The same batch the window has always made for seed 7.
    EXPECT_EQ(first->passwords,
              (std::vector<std::string>{"xZpkUPWoBM", "aHZJHXvZxp", "vHMgusznVb"}));

    // The batch depends on the seed's value, not its spelling, so "7" must give the same passwords
    // as "007".
    options.seedText = "7";
    EXPECT_EQ(generatePasswords(options)->passwords, first->passwords) << "007 and 7 are one seed";
    options.seedText = "8";
    EXPECT_NE(generatePasswords(options)->passwords, first->passwords);

    // Timer mode with the same seed text must not reproduce the seeded batch.
    options.seeding = Seeding::Timer;
    options.seedText = "7";
    EXPECT_NE(generatePasswords(options)->passwords, first->passwords)
        << "Timer mode does not key from the seed";
}

// Only the numeric class is ticked, but useAll overrides it. 300 passwords of 99 characters give
// 29,700 codes, enough for every code from 0 to 254 to turn up, while 255 never does.
TEST(GenerateProcedure, UseAllIgnoresTheClasses) {
    GenerateOptions options = withFields("99", "300", "1");
    options.seeding = Seeding::Seed;
    options.classes = {.numeric = true};
    options.useAll = true;
    const auto batch = generatePasswords(options);
    ASSERT_TRUE(batch);
    std::array<bool, 256> seen{};
    for (const std::string& p : batch->passwords)
        for (const char c : p)
            seen[static_cast<unsigned char>(c)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 255);
    EXPECT_FALSE(seen[255]);
}
