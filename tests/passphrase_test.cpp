// SPDX-License-Identifier: GPL-3.0-or-later

// Passphrases: the draw of words from a list (its law, checked by chi-square),
// and keswold-cli's --passphrase as a user runs it, with real list files.
#include "random/draw_source.h"
#include "words/passphrase.h"
#include "words/word_list.h"

#include "support/child_process.h"
#include "support/cli_run.h"
#include "support/files.h"
#include "support/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

using namespace keswold;
using namespace keswold::testing;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

std::vector<std::string> split(std::string_view text, std::string_view at) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(at, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + at.size();
    }
}

std::vector<std::string> numberedWords(int n) {
    std::vector<std::string> words;
    for (int i = 0; i < n; ++i)
        words.push_back("w" + std::to_string(i));
    return words;
}

// Pearson's statistic of `counts` against every cell equally likely.
double chiSquareUniform(const std::vector<std::uint64_t>& counts) {
    std::uint64_t total = 0;
    for (const std::uint64_t count : counts)
        total += count;
    const double expected = static_cast<double>(total) / counts.size();
    double sum = 0;
    for (const std::uint64_t count : counts)
        sum += (count - expected) * (count - expected) / expected;
    return sum;
}

} // namespace

// Each word of the list is equally likely at every place of a passphrase,
// whatever the size of the list: 2 and 7 words take one byte a draw, 200 one
// byte with most values drawn again (a remainder would favour the first 56
// words twofold), 300 two bytes. The places are independent: every pair of
// words at the first two places is equally likely too.
TEST(PassphraseDraw, EveryWordEquallyLikelyAtEveryPlace) {
    constexpr int kPlaces = 4;
    for (const int listSize : {2, 7, 200, 300}) {
        SCOPED_TRACE(listSize);
        const std::vector<std::string> list = numberedWords(listSize);
        std::unordered_map<std::string, int> placeOf;
        for (int i = 0; i < listSize; ++i)
            placeOf[list[i]] = i;
        // About 200 of each pair of words at the first two places.
        const int count =
            200 * listSize * listSize > 200000 ? 200 * listSize : 200 * listSize * listSize;
        const GeneratedBatch batch = words::generatePassphrases({
            .words = list,
            .wordsEach = kPlaces,
            .separator = "-",
            .count = count,
            .seeding = Seeding::Seed,
            .seedText = "1234",
        });
        ASSERT_EQ(batch.passwords.size(), static_cast<std::size_t>(count));
        std::vector<std::vector<std::uint64_t>> atPlace(kPlaces,
                                                        std::vector<std::uint64_t>(listSize));
        std::vector<std::uint64_t> pairs(listSize * listSize);
        for (const std::string& passphrase : batch.passwords) {
            const std::vector<std::string> words = split(passphrase, "-");
            ASSERT_EQ(words.size(), static_cast<std::size_t>(kPlaces)) << passphrase;
            int first = 0;
            for (int place = 0; place < kPlaces; ++place) {
                const auto found = placeOf.find(words[place]);
                ASSERT_NE(found, placeOf.end()) << passphrase;
                ++atPlace[place][found->second];
                if (place == 0)
                    first = found->second;
                else if (place == 1)
                    ++pairs[first * listSize + found->second];
            }
        }
        for (int place = 0; place < kPlaces; ++place) {
            EXPECT_LT(chiSquareUniform(atPlace[place]), chiSquareOneInAMillion(listSize - 1))
                << "place " << place;
        }
        if (listSize * listSize <= 1000) {
            EXPECT_LT(chiSquareUniform(pairs), chiSquareOneInAMillion(listSize * listSize - 1));
        }
    }
}

// The draw, written out here from the keystream: a list of 7 772 words takes
// two bytes a word, little-endian, drawn again from 62 176 (8 times 7 772)
// up, the rest taken modulo 7 772.
TEST(PassphraseDraw, WordsAreTheKeystreamsPlacesInTheList) {
    const std::vector<std::string> list = numberedWords(7772);
    const GeneratedBatch batch = words::generatePassphrases({
        .words = list,
        .wordsEach = 5,
        .separator = " ",
        .count = 400,
        .seeding = Seeding::Seed,
        .seedText = "0042",
    });
    EXPECT_EQ(batch.seedText, "42");
    DrawSource source(DrawSource::seedKey("42"));
    const auto block = source.nextBlock();
    std::string expected;
    std::size_t at = 0;
    for (int word = 0; word < 400 * 5; ++word) {
        unsigned value = 0;
        do {
            value = block[at] | block[at + 1] << 8;
            at += 2;
        } while (value >= 62176);
        expected += list[value % 7772] + (word % 5 == 4 ? "\n" : " ");
    }
    ASSERT_LT(at, block.size());
    std::string drawn;
    for (const std::string& passphrase : batch.passwords)
        drawn += passphrase + "\n";
    EXPECT_EQ(drawn, expected);
}

// The list a passphrase draws from once the options are applied, against a
// list worked through by hand.
TEST(PassphraseWords, CapitalsSeparatorAndLeftOutCodesDropWords) {
    const std::vector<std::string> list = {"apple", "Apple", "t-shirt", "\xE9t\xE9",
                                           "oak",   "\xFF",  "zip"};
    AllowedCodes noZ = everyCode();
    noZ['z'] = noZ['Z'] = false;
    const struct {
        bool capitalize;
        std::string separator;
        AllowedCodes permitted;
        std::vector<std::string> left;
    } cases[] = {
        {false, "-", everyCode(), {"apple", "Apple", "\xE9t\xE9", "oak", "\xFF", "zip"}},
        {true, "-", everyCode(), {"Apple", "\xC9t\xE9", "Oak", "\x9F", "Zip"}},
        {false, "p", noZ, {"t-shirt", "\xE9t\xE9", "oak", "\xFF"}},
        {true, "k", noZ, {"Apple", "T-shirt", "\xC9t\xE9", "\x9F"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words::usableWords(list, c.separator, c.capitalize, c.permitted), c.left)
            << c.capitalize << " " << c.separator;
}

// Every list of `words` places filled from `kept`, joined by `separator`,
// with the text each gives.
std::map<std::vector<std::string>, std::string>
everyPassphrase(const std::vector<std::string>& kept, const std::string& separator, int words) {
    std::map<std::vector<std::string>, std::string> every{{{}, ""}};
    for (int place = 0; place < words; ++place) {
        std::map<std::vector<std::string>, std::string> longer;
        for (const auto& [chosen, text] : every)
            for (const std::string& word : kept) {
                std::vector<std::string> more = chosen;
                more.push_back(word);
                longer.emplace(std::move(more), text + (place > 0 ? separator : "") + word);
            }
        every = std::move(longer);
    }
    return every;
}

// A separator of two or more characters can overlap the words beside it:
// with aa, xa-b and x-ab would both be xaaab. What the list keeps, every
// passphrase of it made: each splits back into the words it was made of, so
// no two give the same text and the count of passphrases is exact.
TEST(PassphraseWords, EveryPassphraseSplitsBackIntoItsWords) {
    const auto checkSplits = [](const std::vector<std::string>& kept,
                                const std::string& separator) {
        for (const int words : {1, 2, 3}) {
            std::set<std::string> texts;
            for (const auto& [chosen, text] : everyPassphrase(kept, separator, words)) {
                EXPECT_EQ(split(text, separator), chosen) << text;
                texts.insert(text);
            }
            EXPECT_EQ(texts.size(), static_cast<std::size_t>(std::pow(kept.size(), words)));
        }
    };
    const struct {
        std::vector<std::string> list;
        std::string separator;
        std::vector<std::string> kept; // by hand
    } cases[] = {
        {{"xa", "b", "x", "ab"}, "aa", {"b", "x", "ab"}},
        {{"b", "x", "ab", "ba", "xab", "bx", "a", "bab"}, "aba", {"b", "x", "bx"}},
        {{"a", "b", "ba", "xa", "bx", "ab"}, "ab", {"b", "bx"}},
        // One character overlaps nothing: only the words holding it go.
        {{"t-shirt", "a", "b-", "-c", "d"}, "-", {"a", "d"}},
        {{"oak", "elm", "kale", "ash"}, "k-k", {"elm", "kale", "ash"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.separator);
        const std::vector<std::string> kept =
            words::usableWords(c.list, c.separator, false, everyCode());
        EXPECT_EQ(kept, c.kept);
        checkSplits(kept, c.separator);
    }

    // Every list of the words of one to three letters a and b, with every
    // separator of two or three of those letters.
    std::vector<std::string> all;
    for (std::size_t length = 1; length <= 3; ++length)
        for (unsigned bits = 0; bits < (1u << length); ++bits) {
            std::string word;
            for (std::size_t i = 0; i < length; ++i)
                word += (bits >> i & 1) ? 'b' : 'a';
            all.push_back(word);
        }
    for (const std::string separator : {"aa", "ab", "ba", "bb", "aab", "aba", "abb", "bab"}) {
        SCOPED_TRACE(separator);
        const std::vector<std::string> kept =
            words::usableWords(all, separator, false, everyCode());
        EXPECT_GE(kept.size(), 2u);
        checkSplits(kept, separator);
    }
}

class PassphraseCli : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/keswold-passphrase-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string writeFile(const std::string& name, std::string_view content) const {
        EXPECT_TRUE(writeWholeFile(path(name), content)) << name;
        return path(name);
    }

    std::string dir_;
};

// Seeded batches are pinned: a change to the draw, the list or the way the
// words are joined shows here. The same seed and list give the same batch
// in every format, and with names.
TEST_F(PassphraseCli, SeededBatchesArePinned) {
    const std::string eff = "wagon-culminate-promptly-viewpoint-spearmint-runner\n"
                            "unethical-swampland-trench-lance-thwarting-defrost\n"
                            "jazz-undivided-october-copious-providing-disregard\n";
    const std::string list = writeFile("list", "alpha\nbeta\ngamma\ndelta\nepsilon\n");
    const struct {
        Args args;
        std::string out;
    } cases[] = {
        {{"--passphrase", "--seed", "7", "-n", "3"}, eff},
        {{"--seed", "007", "-n", "3", "--words", "6"}, eff},
        {{"--seed", "7", "-n", "2", "--passphrase", "--format", "csv", "--eol", "lf"},
         "password\nwagon-culminate-promptly-viewpoint-spearmint-runner\n"
         "unethical-swampland-trench-lance-thwarting-defrost\n"},
        {{"--seed", "7", "-n", "3", "--wordlist", list, "--words", "3", "--separator", " ",
          "--capitalize"},
         "Beta Alpha Epsilon\nGamma Epsilon Epsilon\nBeta Delta Alpha\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runCli(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0];
    }

    const std::string names = writeFile("names", "alice\nbob\ncarol\n");
    const ProgramRun chpasswd = runCli({"--passphrase", "--seed", "7", "--names", names, "--format",
                                        "chpasswd", "-o", path("pw")});
    EXPECT_EQ(chpasswd.status, 0) << chpasswd.err;
    std::string expected;
    const std::vector<std::string> lines = split(eff, "\n");
    for (int i = 0; i < 3; ++i)
        expected += std::vector<std::string>{"alice", "bob", "carol"}[i] + ":" + lines[i] + "\n";
    EXPECT_EQ(readWholeFile(path("pw")), expected);

    // Without a seed, every batch is new.
    EXPECT_NE(runCli({"--passphrase", "-n", "5"}).out, runCli({"--passphrase", "-n", "5"}).out);
}

// The figure --entropy gives is log2 of the number of different passphrases
// the options allow, counted here by making every one of them: each word the
// test keeps by its own reading of the options, joined in every order.
TEST_F(PassphraseCli, EntropyIsTheLog2OfEveryPassphraseTheOptionsAllow) {
    const std::string list = writeFile("list", "oak\nOak\nelm\nash\nfir-tree\nyew\nbox\n"
                                               "elm\n\nlime\nQuince\npine.cone\nbay\n");
    const struct {
        Args options;
        std::vector<std::string> kept; // by hand, from the list
        std::string separator = "-";
        bool capitalized = false;
    } cases[] = {
        {{}, {"oak", "Oak", "elm", "ash", "yew", "box", "lime", "Quince", "pine.cone", "bay"}},
        {{"--capitalize"},
         {"Oak", "Elm", "Ash", "Yew", "Box", "Lime", "Quince", "Pine.cone", "Bay"},
         "-",
         true},
        {{"--separator", "."},
         {"oak", "Oak", "elm", "ash", "fir-tree", "yew", "box", "lime", "Quince", "bay"},
         "."},
        {{"--exclude", "xy"}, {"oak", "Oak", "elm", "ash", "lime", "Quince", "pine.cone"}},
        // A US and a German keyboard type neither y nor -.
        {{"--typeable", "us,de", "--separator", " "},
         {"oak", "Oak", "elm", "ash", "box", "lime", "Quince", "pine.cone"},
         " "},
        // B, O, Q, l, o and . are look-alikes; L and s are not.
        {{"--no-lookalikes", "--capitalize"}, {"Ash", "Yew", "Lime"}, "-", true},
    };
    for (const auto& c : cases) {
        for (const int words : {1, 3}) {
            std::set<std::string> every{""};
            for (int place = 0; place < words; ++place) {
                std::set<std::string> longer;
                for (const std::string& start : every)
                    for (const std::string& word : c.kept)
                        longer.insert(start + (place > 0 ? c.separator : "") + word);
                every = std::move(longer);
            }
            char figure[96];
            std::snprintf(figure, sizeof figure, "%d word%s from %zu%s: %.1f bits in each", words,
                          words == 1 ? "" : "s", c.kept.size(),
                          c.capitalized ? " (capitalized, which adds no bits)" : "",
                          std::log2(static_cast<double>(every.size())));
            Args args{"--wordlist", list,      "--entropy",          "-n",
                      "50",         "--words", std::to_string(words)};
            args.insert(args.end(), c.options.begin(), c.options.end());
            const ProgramRun run = runCli(args);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.err.find(figure), std::string::npos) << figure << "\n" << run.err;
            for (const std::string& passphrase : split(run.out, "\n"))
                EXPECT_TRUE(passphrase.empty() || every.contains(passphrase)) << passphrase;
        }
    }

    // The shipped list: 7 776 words less the four holding '-'.
    const struct {
        Args args;
        const char* told;
    } shipped[] = {
        {{"--passphrase"},
         "6 words from 7772: 77.5 bits in each passphrase, 775 bits in the batch of 10"},
        {{"--separator", " "}, "6 words from 7776: 77.5 bits"},
        {{"--passphrase", "--bits", "80"}, "7 words from 7772: 90.5 bits"},
        {{"--passphrase", "--bits", "64.6"}, "5 words from 7772: 64.6 bits"},
        {{"--passphrase", "--bits", "64.7"}, "6 words from 7772"},
    };
    for (const auto& c : shipped) {
        Args args = c.args;
        args.push_back("--entropy");
        const ProgramRun run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    }
}

// Under 40 bits a warning is given, asked or not; the batch is still made.
// The list of the example above through keswold-cli: xa is dropped, and every
// one of the 27 passphrases of the other three words is made and counted.
TEST_F(PassphraseCli, ALongSeparatorsCountIsOfPassphrasesThatSplitBack) {
    const std::string list = writeFile("list", "xa\nb\nx\nab\n");
    const ProgramRun run = runCli({"--wordlist", list, "--separator", "aa", "--words", "3",
                                   "--entropy", "--seed", "5", "-n", "2000"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("3 words from 3: 4.8 bits in each"), std::string::npos) << run.err;
    std::set<std::string> made;
    for (const std::string& passphrase : split(run.out, "\n"))
        if (!passphrase.empty()) {
            made.insert(passphrase);
            for (const std::string& word : split(passphrase, "aa"))
                EXPECT_TRUE(word == "b" || word == "x" || word == "ab") << passphrase;
        }
    EXPECT_EQ(made.size(), 27u);
}

TEST_F(PassphraseCli, WeakPassphrasesAreWarnedOf) {
    const struct {
        Args args;
        const char* warning; // nullptr: none
    } cases[] = {
        {{"--words", "3"}, "3 words from 7772 holds 38.8 bits, under 40"},
        {{"--words", "4"}, nullptr},
        {{"--passphrase", "--exclude", "aeiou"}, "6 words from 8 holds 18.0 bits, under 40"},
        {{"--words", "2"}, "2 words from 7772 holds 25.8 bits, under 40"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runCli(c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        if (c.warning)
            EXPECT_NE(
                run.err.find(std::string("keswold-cli: warning: a passphrase of ") + c.warning),
                std::string::npos)
                << run.err;
        else
            EXPECT_EQ(run.err, "");
    }
}

// A list that cannot be used, or options a passphrase cannot take: status 2
// (1 for a file that cannot be read), one line naming the option or the file
// and line, and nothing written.
TEST_F(PassphraseCli, BadListsAndOptionsAreRefused) {
    std::string million;
    for (int i = 0; i < 1000001; ++i)
        million += i % 2 ? "x\n" : "y\n";
    const std::string thirty(30, 'a');
    std::string thirtyE; // 30 characters, 60 bytes of UTF-8
    for (int i = 0; i < 30; ++i)
        thirtyE += "\xC3\xA9";
    const std::string good = writeFile("good", "alpha\nbeta\n");
    fs::create_directory(path("folder"));
    const struct {
        std::string list; // the text of the list, or a path
        Args options{};
        int status = 2;
        std::string message;
    } cases[] = {
        {.list = "alpha\nbeta gamma\n", .message = "list line 2: a blank in the word"},
        {.list = "alpha\nbeta\xC2\xA0gamma\n", .message = "list line 2: a blank in the word"},
        {.list = "alpha\n\nbeta\tgamma\n", .message = "list line 3: a control code in the word"},
        {.list = "alpha\nbeta\x7f\n", .message = "list line 2: a control code in the word"},
        // Only dice numbers (1 to 6) before a tab make a dice-numbered line.
        {.list = "alpha\n11171\tbeta\n", .message = "list line 2: a control code in the word"},
        {.list = "alpha\n\tbeta\n", .message = "list line 2: a control code in the word"},
        {.list = "alpha\n11111\tbeta\tgamma\n",
         .message = "list line 2: a control code in the word"},
        {.list = "alpha\nbeta\xC2\x81\n", .message = "list line 2: a control code in the word"},
        {.list = "alpha\nbe\rta\n", .message = "list line 2: a control code in the word"},
        {.list = "alpha\n" + thirty + "a\n",
         .message = "list line 2: a word longer than 30 characters"},
        {.list = "alpha\n" + thirtyE + "\xC3\xA9\n",
         .message = "list line 2: a word longer than 30 characters"},
        {.list = "alpha\n" + std::string(100000, 'b'),
         .message = "list line 2: a word longer than 30 characters"},
        // Too long, whatever else: also where the mark before it takes
        // the part read of the line under what the limit allows.
        {.list = "\xEF\xBB\xBF" + std::string(125, '\xB5') + "\n",
         .message = "list line 1: a word longer than 30 characters"},
        {.list = "alpha\nZo\xeb\n", .message = "list line 2: not UTF-8 text"},
        {.list = "alpha\n\xCE\xA9mega\n",
         .message = "list line 2: U+03A9 has no Windows-1252 code"},
        {.list = "alpha\n\xF0\x9F\x94\x91\n",
         .message = "line 2: U+1F511 has no Windows-1252 code"},
        {.list = "", .message = "list: fewer than 2 distinct words"},
        {.list = "alpha\n\nalpha\r\n\n", .message = "list: fewer than 2 distinct words"},
        {.list = million, .message = "list: more than 1000000 lines"},
        {.list = "/dev/zero", .message = "--wordlist /dev/zero line 1: a word longer than 30"},
        {.list = "/nonexistent", .status = 1, .message = "--wordlist /nonexistent: No such file"},
        {.list = path("folder"), .status = 1, .message = "folder: Is a directory"},
        // What the options leave of a list.
        {.list = "oak\nelm\nash\n",
         .options = {"--exclude", "ol"},
         .message = "the options leave 1 of the 3 words of the list, and a passphrase needs 2"},
        {.list = "fir-tree\nt-shirt\nash\n",
         .message = "the options leave 1 of the 3 words of the list"},
        {.list = "alpha\n" + thirty + "\n",
         .options = {"--words", "9"},
         .message = "a passphrase of 9 words from this list can be 278 characters long, more "
                    "than 255"},
        {.list = good,
         .options = {"--bits", "21"},
         .message = "--bits 21 is out of reach: 20 words from 2 give 20.0 bits"},
        {.list = good,
         .options = {"--exclude", "-", "--separator", "-"},
         .message = "the separator '-' holds a character that --exclude, --no-lookalikes or "
                    "--typeable leaves out"},
        {.list = good,
         .options = {"--typeable", "us,de", "--separator", "-"},
         .message = "the separator '-' holds a character that"},
        {.list = good,
         .options = {"--separator", "\xE2\x80\x93", "--no-lookalikes"}, // an en dash
         .message = "the separator '\xE2\x80\x93' holds a character"},
        // Options a passphrase cannot take.
        {.list = good,
         .options = {"--upper"},
         .message = "--upper cannot go with a passphrase, which draws whole words, not characters"},
        {.list = good,
         .options = {"--min-digits", "0"},
         .message = "--min-digits cannot go with a"},
        {.list = good, .options = {"--all"}, .message = "--all cannot go with a passphrase"},
        {.list = good, .options = {"--each-class"}, .message = "--each-class cannot go with a"},
        {.list = good, .options = {"-l", "8"}, .message = "-l cannot go with a passphrase"},
        {.list = good,
         .options = {"--bits", "60", "--words", "5"},
         .message = "--bits cannot go with --words: it chooses the number of words"},
        {.list = good,
         .options = {"--words", "0"},
         .message = "--words wants a whole number from 1 to 20, not '0'"},
        {.list = good, .options = {"--words", "21"}, .message = "not '21'"},
        {.list = good,
         .options = {"--separator", ""},
         .message = "--separator cannot be empty: the words would run together"},
        {.list = good,
         .options = {"--separator", "\t"},
         .message = "--separator cannot hold a control code"},
        {.list = good,
         .options = {"--sep", "\xCE\xA9"},
         .message = "--separator holds '\xCE\xA9', which has no Windows-1252 code"},
    };
    const std::string target = writeFile("target", "old content");
    for (const auto& c : cases) {
        const std::string list = c.list.starts_with("/") ? c.list : writeFile("list", c.list);
        Args args{"--wordlist", list, "-o", target};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runCli(args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(readWholeFile(target), "old content");
    }
}

// The default separator was never chosen: where the restrictions leave it
// out, the words are joined by one they keep, and standard error says which.
TEST_F(PassphraseCli, ADefaultSeparatorLeftOutGivesWayToOneAllowed) {
    const struct {
        Args options;
        const char* separator;
    } cases[] = {
        {.options = {"--typeable", "us,de"}, .separator = " "}, // '-' moves between them
        {.options = {"--exclude", "-"}, .separator = " "},
        {.options = {"--exclude", " -"}, .separator = "_"},
        {.options = {"--exclude", " -_"}, .separator = "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[1]);
        Args args{"--passphrase", "--seed", "4", "-n", "3", "--words", "4"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, std::string("keswold-cli: the words are joined by '") + c.separator +
                               "': the default '-' is left out by --exclude, --no-lookalikes or "
                               "--typeable\n");
        for (const std::string& line : split(run.out.substr(0, run.out.size() - 1), "\n"))
            EXPECT_EQ(split(line, c.separator).size(), 4u) << line;
        // As if it had been asked for: the same words, joined alike.
        args.insert(args.end(), {"--separator", c.separator});
        const ProgramRun asked = runCli(args);
        EXPECT_EQ(asked.out, run.out);
        EXPECT_EQ(asked.err, "");
    }
}

// The EFF and Diceware lists as published: a dice number and a tab before
// each word.
TEST_F(PassphraseCli, ADiceNumberedListGivesTheWordsAlone) {
    const std::string plain = writeFile("plain", "abacus\nabdomen\nabdominal\nabide\n");
    const std::string dice = writeFile("dice", "\xEF\xBB\xBF"
                                               "11111\tabacus\r\n"
                                               "11112\tabdomen\r\n"
                                               "1113\tabdominal\n"
                                               "66666\tabide");
    const ProgramRun fromPlain = runCli({"--wordlist", plain, "--seed", "3", "-n", "20"});
    const ProgramRun fromDice = runCli({"--wordlist", dice, "--seed", "3", "-n", "20"});
    ASSERT_EQ(fromDice.status, 0) << fromDice.err;
    EXPECT_EQ(fromDice.out, fromPlain.out);

    // A line too long to be read whole is refused as too long, whatever the
    // part that is read holds once a number is taken off its front.
    const std::string overlong =
        writeFile("overlong", "11111\tabacus\n25555555\t" + std::string(150, '\x91') + "\n");
    const ProgramRun refused = runCli({"--wordlist", overlong});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find(overlong + " line 2: a word longer than 30 characters"),
              std::string::npos)
        << refused.err;
}

// A list may come from standard input, but not together with the names; and
// the output may not replace the list it was drawn from.
TEST_F(PassphraseCli, TheListFromStandardInputAndNeverTheOutput) {
    const std::string list = writeFile("list", "\xEF\xBB\xBF"
                                               "alpha\r\nbeta\r\n");
    const ProgramRun fromFile = runCli({"--wordlist", list, "--seed", "3", "-n", "4"});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    for (const std::string& line : split(fromFile.out.substr(0, fromFile.out.size() - 1), "\n")) {
        const std::vector<std::string> words = split(line, "-");
        EXPECT_EQ(words.size(), 6u) << line;
        for (const std::string& word : words)
            EXPECT_TRUE(word == "alpha" || word == "beta") << "without mark or CR: " << line;
    }
    std::string command = "exec";
    for (const std::string& part : launchLine(KESWOLD_CLI))
        command += " '" + part + "'";
    const ProgramRun shell =
        runProgram("/bin/sh", {"-c", command + " --wordlist - --seed 3 -n 4 < " + list});
    EXPECT_EQ(shell.status, 0) << shell.err;
    EXPECT_EQ(shell.out, fromFile.out);

    const ProgramRun both = runCli({"--wordlist", "-", "--names", "-"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "keswold-cli: --names and --wordlist cannot both read standard input\n");

    fs::create_hard_link(list, path("hard"));
    for (const std::string& output : {list, path("hard")}) {
        const ProgramRun run = runCli({"--wordlist", list, "-o", output});
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_EQ(run.err, "keswold-cli: the output " + output + " is the word list " + list +
                               ": it would be replaced\n");
        EXPECT_EQ(readWholeFile(list), "\xEF\xBB\xBF"
                                       "alpha\r\nbeta\r\n");
    }
}

// The shipped list is found from the program's own place: beside it in
// share/keswold (a build folder), else in the share/keswold of the prefix it
// is installed under. It must belong to root or the program's owner and be
// writable by its owner alone, so that a list planted by another user (say
// in /tmp/share, above a program copied to /tmp/x) is never drawn from.
TEST_F(PassphraseCli, TheShippedListIsFoundBesideTheProgramAndMustBeItsOwners) {
    fs::create_directories(path("usr/bin"));
    fs::create_directories(path("usr/share/keswold"));
    const std::string program = path("usr/bin/keswold-cli");
    fs::copy_file(KESWOLD_CLI, program);
    const std::string installed =
        writeFile("usr/share/keswold/eff_large_wordlist.txt", "alpha\nbeta\ngamma\n");
    chmod(installed.c_str(), 0644);
    const auto told = [&] {
        return runProgram(program, {"--passphrase", "-n", "1", "--entropy", "--words", "9"});
    };
    ProgramRun run = told();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("9 words from 3: 14.3 bits"), std::string::npos) << run.err;

    fs::create_directories(path("usr/bin/share/keswold"));
    const std::string built = writeFile("usr/bin/share/keswold/eff_large_wordlist.txt", "a\nb\n");
    chmod(built.c_str(), 0644);
    run = told();
    EXPECT_NE(run.err.find("9 words from 2: 9.0 bits"), std::string::npos) << run.err;
    fs::remove_all(path("usr/bin/share"));

    chmod(installed.c_str(), 0664);
    run = told();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keswold-cli: the shipped word list " + installed +
                           ": others than its owner may write it\n");
    chmod(installed.c_str(), 0644);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(installed.c_str(), 4242, 4242), 0);
        run = told();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "keswold-cli: the shipped word list " + installed +
                               ": belongs to another user than the program\n");
    }
}
