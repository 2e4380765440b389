// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/window_fixture.h"

#include <algorithm>

namespace {

// True when every byte of every password passes ok; an empty list or empty passwords pass
// trivially. Each char is cast to unsigned char first, so codes 128 to 254 reach ok as positive
// values.
bool allOf(const std::vector<std::string>& passwords, bool (*ok)(unsigned char)) {
    return std::all_of(passwords.begin(), passwords.end(), [ok](const std::string& p) {
        return std::all_of(p.begin(), p.end(),
                           [ok](char c) { return ok(static_cast<unsigned char>(c)); });
    });
}

// Tests plain ASCII ranges, so the result does not depend on the locale as std::isalpha's would.
bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

} // namespace

class GenerateTest : public WindowTest {
  protected:
    // Each batch goes through the window's Generate button, as a user's click would.
    void generate() const { click("cmdGenerate"); }
    void useSeed(const QString& seed) const {
        // The Seed radio button is clicked before the text is set, so the seed takes effect.
        control<QRadioButton>("optSeed")->click();
        field("txtSeed")->setText(seed);
    }
};

// The window's defaults give ten passwords of ten letters each, with no beep, and the empty seed
// field is shown as "0" afterwards.
TEST_F(GenerateTest, DefaultBatchIsTenPasswordsOfTenLetters) {
    generate();
    ASSERT_EQ(passwords().size(), 10u);
    for (const std::string& p : passwords())
        EXPECT_EQ(p.size(), 10u);
    EXPECT_TRUE(allOf(passwords(), isLetter));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(field("txtSeed")->text(), "0");
}

TEST_F(GenerateTest, ZeroLengthOrCountBeepsOnceAndChangesNothing) {
    // The first batch is the reference: a refused click must leave this list exactly as it is.
    generate();
    const auto before = passwords();
    // "abc" would be rewritten to "0" if the click got that far, so an unchanged field proves the
    // refusal comes first.
    field("txtSeed")->setText("abc");
    const struct {
        const char* length;
        const char* count;
    } refused[] = {{"0", "10"}, {"10", "0"}, {"10", ""}, {"10", "abc"}, {"0", "0"}, {"0", "-5"}};
    for (const auto& r : refused) {
        field("txtLength")->setText(r.length);
        field("txtTotalPasswords")->setText(r.count);
        // beeps is reset on each pass, so each refused click must beep exactly once.
        beeps = 0;
        generate();
        EXPECT_EQ(beeps, 1) << r.length << " x " << r.count;
        EXPECT_EQ(passwords(), before);
        EXPECT_EQ(field("txtSeed")->text(), "abc") << "the seed field is left alone";
    }
}

// Each pass first fills the list with ten, so a count of zero visibly empties it. "007" turns into
// "7" even though the window stays in timer mode.
TEST_F(GenerateTest, CountIsRoundedHalfToEven) {
    const struct {
        const char* count;
        std::size_t entries;
    } cases[] = {{"-5", 0},     {"0.4", 0},      {"2.5", 2},     {"3.5", 4},
                 {"1e3", 1000}, {"32e3", 32000}, {"4e4", 32767}, {"9e99", 32767}};
    field("txtLength")->setText("3");
    for (const auto& c : cases) {
        generate(); // a full list first, so that emptying it shows
        field("txtTotalPasswords")->setText(c.count);
        field("txtSeed")->setText("007");
        generate();
        EXPECT_EQ(passwords().size(), c.entries) << c.count;
        EXPECT_EQ(field("txtSeed")->text(), "7") << c.count;
        // The count goes back to 10 so that the next pass's first click again makes a full list.
        field("txtTotalPasswords")->setText("10");
    }
    EXPECT_EQ(beeps, 0);
}

// A negative length is not refused: it gives four empty strings.
TEST_F(GenerateTest, NegativeLengthGivesEmptyPasswords) {
    field("txtLength")->setText("-3");
    field("txtTotalPasswords")->setText("4");
    generate();
    EXPECT_EQ(passwords(), std::vector<std::string>(4));
    EXPECT_EQ(beeps, 0);
}

// 99 by 200 gives 19,800 characters per batch, so a character outside the ticked class would
// almost surely show. Symbols must lie in 33–47 or 58–64, and extended codes in 128–254.
TEST_F(GenerateTest, CharactersComeFromTheTickedClasses) {
    field("txtLength")->setText("99");
    field("txtTotalPasswords")->setText("200");

    chooseClasses({"chkNumeric"});
    generate();
    EXPECT_TRUE(allOf(passwords(), isDigit));

    chooseClasses({"chkSymbols"});
    generate();
    EXPECT_TRUE(allOf(
        passwords(), [](unsigned char c) { return (c >= 33 && c <= 47) || (c >= 58 && c <= 64); }));

    chooseClasses({"chkExtended"});
    generate();
    EXPECT_TRUE(allOf(passwords(), [](unsigned char c) { return c >= 128 && c <= 254; }));

    // "Use All" lets in every code the draw can give, whatever the boxes say.
    chooseClasses({});
    box("chkAllChars")->setChecked(true);
    generate();
    std::array<bool, 256> seen{};
    for (const std::string& p : passwords())
        for (const char c : p)
            seen[static_cast<unsigned char>(c)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 255);
    EXPECT_FALSE(seen[255]);
}

// The same seed, clicked twice or spelled "007" or "7", must give identical lists, while seed 8
// gives another.
TEST_F(GenerateTest, SeedModeRepeatsItsBatch) {
    field("txtTotalPasswords")->setText("50");
    useSeed("007");
    generate();
    EXPECT_EQ(field("txtSeed")->text(), "7");
    const auto first = passwords();

    generate();
    EXPECT_EQ(passwords(), first) << "the same seed again";

    useSeed("7");
    generate();
    EXPECT_EQ(passwords(), first) << "007 and 7 are one seed";

    useSeed("8");
    generate();
    EXPECT_NE(passwords(), first);
}

// useSeed is never called, so the window stays in timer mode, yet the seed field is still
// rewritten.
TEST_F(GenerateTest, SeedFieldIsRewrittenInTimerModeToo) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"", "0"},
                 {"abc", "0"},
                 {"12abc", "12"},
                 {"-0.50", "-0.5"},
                 {"1e400", "1.7976931348623157e+308"}};
    for (const auto& c : cases) {
        field("txtSeed")->setText(c.typed);
        generate();
        EXPECT_EQ(field("txtSeed")->text(), c.shown) << c.typed;
    }
}

// In timer mode, seed text 5 does not fix the batch: two clicks in a row differ.
TEST_F(GenerateTest, TimerModeBatchesDiffer) {
    field("txtSeed")->setText("5");
    generate();
    const auto first = passwords();
    generate();
    EXPECT_NE(passwords(), first);
}

// The list view's model must hold only the five new rows, so a new batch replaces the old one and
// does not add to it.
TEST_F(GenerateTest, TwoBatchesLeaveOnlyTheSecond) {
    field("txtTotalPasswords")->setText("30");
    generate();
    field("txtTotalPasswords")->setText("5");
    generate();
    EXPECT_EQ(passwords().size(), 5u);
    EXPECT_EQ(control<QListView>("lstPasswords")->model()->rowCount(), 5);
}
