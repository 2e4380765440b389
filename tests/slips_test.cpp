// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli --slips as a user runs it, its PDF read back by the tools a user
// would check it with: pdfinfo, pdftotext, pdffonts, and pdftoppm then zbarimg
// for the QR codes. And the rules for what a slip prints, case by case.
#include "slips/slip_layout.h"
#include "slips/slip_text.h"
#include "text/utf8.h"

#include "support/child_process.h"
#include "support/cli_run.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <set>
#include <sstream>
#include <sys/stat.h>

using namespace keswold;
using namespace keswold::testing;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// What a shell command prints on standard output.
std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return text;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return text;
}

std::string withoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return text;
}

// The value of a field pdfinfo prints, such as "Pages" or "Page size".
std::string pdfinfoField(const std::string& pdf, const std::string& field) {
    for (const std::string& line : linesOf(output("pdfinfo '" + pdf + "'")))
        if (line.starts_with(field + ":")) {
            const std::size_t value = line.find_first_not_of(' ', field.size() + 1);
            return line.substr(value);
        }
    return "<no " + field + ">";
}

// Every QR code on every page, decoded, in sorted order.
std::vector<std::string> qrCodes(const std::string& pdf, const fs::path& folder) {
    const fs::path rendered = folder / "pages";
    fs::create_directory(rendered);
    output("pdftoppm -r 150 -gray -png '" + pdf + "' '" + (rendered / "page").string() + "'");
    std::string pages;
    for (const auto& entry : fs::directory_iterator(rendered))
        pages += " '" + entry.path().string() + "'";
    // zbarimg exits 4 when a page has no code at all: read it whatever it says.
    std::vector<std::string> codes =
        linesOf(output("zbarimg -q --raw" + pages + " 2>/dev/null; true"));
    std::sort(codes.begin(), codes.end());
    fs::remove_all(rendered);
    return codes;
}

// A word as pdftotext -bbox places it, in points from the page's top left.
struct PlacedWord {
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    std::string text;

    // The type size: DejaVu's faces reach 0.928 em above the baseline and
    // 0.236 below, which pdftotext's box spans.
    double size() const { return (bottom - top) / (0.928 + 0.236); }
};

std::vector<PlacedWord> placedWords(const std::string& pdf) {
    std::vector<PlacedWord> words;
    int page = 0;
    for (const std::string& line : linesOf(output("pdftotext -bbox '" + pdf + "' -"))) {
        if (line.find("<page ") != std::string::npos)
            ++page;
        PlacedWord word;
        word.page = page;
        char text[1024] = {};
        if (std::sscanf(line.c_str(),
                        " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%1023[^<]",
                        &word.left, &word.top, &word.right, &word.bottom, text) == 5) {
            word.text = text;
            words.push_back(word);
        }
    }
    return words;
}

// Whether two words cover each other, beyond the point by which the boxes of
// one line and the next may touch.
bool overlap(const PlacedWord& a, const PlacedWord& b) {
    return a.page == b.page && a.left < b.right && b.left < a.right &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 1;
}

// How `password` is printed: each space as an open box.
std::string marked(const std::string& password) {
    std::string text;
    for (const char c : password)
        text += c == ' ' ? std::string("\u2423") : std::string(1, c);
    return text;
}

// The consecutive lines of `printed`, from line `from` on, that make up
// `password` whole, or none; `from` moves past them. `split` tells whether a
// line ends inside a word, not after `separator`.
std::vector<std::string> printedLines(const std::vector<std::string>& printed,
                                      const std::string& password, const std::string& separator,
                                      std::size_t& from, bool& split) {
    const std::string whole = marked(password);
    const std::string mark = marked(separator);
    for (std::size_t first = from; first < printed.size(); ++first) {
        std::vector<std::string> lines;
        std::size_t length = 0;
        split = false;
        for (std::size_t line = first; line < printed.size() && length < whole.size(); ++line) {
            if (printed[line].empty() || !whole.substr(length).starts_with(printed[line]))
                break;
            lines.push_back(printed[line]);
            length += printed[line].size();
            if (length < whole.size() && !printed[line].ends_with(mark))
                split = true;
        }
        if (length == whole.size()) {
            from = first + lines.size();
            return lines;
        }
    }
    return {};
}

} // namespace

TEST(SlipText, WhatPaperShows) {
    const struct {
        unsigned char code;
        bool shown;
        const char* described; // when not shown
    } cases[] = {
        {'a', true, ""},
        {' ', true, ""},
        {'~', true, ""},
        {0x80, true, ""}, // the euro sign
        {0xFF, true, ""},
        {0x00, false, "the control code 0x00"},
        {0x09, false, "the control code 0x09"},
        {0x1B, false, "the control code 0x1B"},
        {0x7F, false, "the control code 0x7F"},
        {0x81, false, "the unassigned code 0x81"},
        {0x9D, false, "the unassigned code 0x9D"},
        {0xA0, false, "the no-break space"},
        {0xAD, false, "the soft hyphen"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slips::paperShows(c.code), c.shown) << int(c.code);
        if (!c.shown) {
            EXPECT_EQ(slips::describeCode(c.code), c.described);
        }
    }
    EXPECT_EQ(slips::firstUnshowable("ab\xAD"
                                     "c\x1B"),
              0xAD);
    EXPECT_EQ(slips::firstUnshowable("ab c\x80"), std::nullopt);
}

// The printed lines, as text.
std::vector<std::string> printedLines(const std::string& password, const std::string& separator,
                                      const slips::LineCells& cells) {
    std::vector<std::string> lines;
    for (const slips::LineSpan& span : slips::passwordLines(password, separator, cells)) {
        lines.emplace_back();
        slips::appendShown(lines.back(),
                           std::string_view(password).substr(span.start, span.length));
    }
    return lines;
}

// A password on one line when it fits, else in lines of whole groups of
// four with no blank added; a passphrase broken only after a separator.
TEST(SlipText, PasswordLinesBreakBetweenGroupsAndWords) {
    const struct {
        std::string password;
        std::string separator; // empty: a password of characters
        slips::LineCells cells;
        std::vector<std::string> lines;
    } cases[] = {
        {"abc", "", {10, 0, 10}, {"abc"}},
        {"abcdefghij", "", {10, 1, 14}, {"abcdefghij"}}, // fits exactly: one line
        {"abcdefghijk", "", {10, 0, 10}, {"abcdefgh", "ijk"}},
        {"abcdefghijklmnopqrstuvwxyz", "", {10, 2, 14}, {"abcdefgh", "ijklmnop", "qrstuvwxyz"}},
        {"abcdefghijklmnopqrstuvwxyz0123",
         "",
         {10, 1, 13},
         {"abcdefgh", "ijklmnopqrst", "uvwxyz0123"}},
        {"abcdef", "", {3, 1, 3}, {"abc", "def"}}, // no room for a group
        {"a b", "", {10, 0, 10}, {"a\u2423b"}},    // a space gets a visible mark
        {"ab  cdefghi", "", {4, 0, 4}, {"ab\u2423\u2423", "cdef", "ghi"}},
        {"\x80\xE9", "", {10, 0, 10}, {"\u20AC\u00E9"}}, // Windows-1252 shown as Unicode
        {"morale-referee-trimmer-dropper-curtly-unboxed",
         "-",
         {20, 2, 28},
         {"morale-referee-", "trimmer-dropper-", "curtly-unboxed"}},
        {"morale-referee-trimmer", "-", {30, 0, 30}, {"morale-referee-trimmer"}},
        {"Hemlock Arson Spruce", " ", {10, 1, 14}, {"Hemlock\u2423", "Arson\u2423Spruce"}},
        {"one + two + three", " + ", {9, 0, 9}, {"one\u2423+\u2423", "two\u2423+\u2423", "three"}},
        {"abcd-efgh", "-", {5, 0, 5}, {"abcd-", "efgh"}}, // exactly a line with its separator
        {"abcde-fg", "-", {5, 0, 5}, {"abcde", "-fg"}},   // a word filling a line
        // A word longer than a line is broken only where the line ends.
        {"abcdefghijkl-ab", "-", {5, 0, 5}, {"abcde", "fghij", "kl-ab"}},
        {"ab-abcdefghijkl", "-", {5, 1, 8}, {"ab-", "abcdefgh", "ijkl"}},
        {"word", "-", {2, 0, 2}, {"wo", "rd"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printedLines(c.password, c.separator, c.cells), c.lines)
            << c.password << " in " << c.cells.narrow << "/" << c.cells.narrowLines << "/"
            << c.cells.wide;
}

// The password's size is the largest that holds the batch's longest password
// between the name and the note; lines beside the QR code are the narrow
// ones, and the last line ends above the note.
TEST(SlipLayout, ThePasswordTakesTheRoomLeft) {
    constexpr double kMm = 72 / 25.4;
    const slips::SlipParts least{.width = 87 * kMm, // the smallest slip
                                 .height = 56 * kMm,
                                 .title = 16,
                                 .name = 27,
                                 .note = 20.4,
                                 .monoAdvance = 0.602};
    slips::SlipParts bare = least;
    bare.title = bare.name = bare.note = 0;
    const struct {
        slips::SlipParts parts;
        std::size_t length; // of every password
        double size;
    } cases[] = {
        {least, 12, 18},
        // Two lines of 20 beside the QR code, then lines of 28.
        {least, 99, 13},
        {bare, 99, 18},
        // Four lines of 20 beside the QR code, then lines of 32.
        {bare, 255, 12.5},
        {least, 255, 9},
    };
    for (const auto& c : cases) {
        const std::optional<slips::SlipLayout> layout =
            slips::layoutSlip(c.parts, [&](const slips::LineCells& cells, int lines) {
                return slips::passwordLines(std::string(c.length, 'x'), "", cells).size() <=
                       static_cast<std::size_t>(lines);
            });
        ASSERT_TRUE(layout) << c.length;
        EXPECT_EQ(layout->passwordSize, c.size) << c.length;
        EXPECT_LE(layout->firstLine + layout->lines * layout->leading,
                  layout->noteTop - (c.parts.note > 0 ? 8 : 0))
            << c.length;
        const double qrBottom = layout->qrTop + slips::kQrSide;
        EXPECT_LT(layout->firstLine + (layout->cells.narrowLines - 1) * layout->leading, qrBottom);
        EXPECT_GE(layout->firstLine + layout->cells.narrowLines * layout->leading, qrBottom);
        EXPECT_LE(layout->cells.narrow * c.parts.monoAdvance * layout->passwordSize,
                  c.parts.width - slips::kQrSide - slips::kQrGap);
    }
    EXPECT_FALSE(slips::layoutSlip(least, [](const slips::LineCells&, int) { return false; }));
}

TEST(SlipText, NotesAndText) {
    EXPECT_EQ(slips::withName("ssh {name}@host", "ann"), "ssh ann@host");
    EXPECT_EQ(slips::withName("{name}{name} {nam}", "b"), "bb {nam}");
    EXPECT_EQ(slips::withName("plain", "b"), "plain");
    EXPECT_EQ(slips::withName("", "b"), "");

    const struct {
        std::string text;
        bool utf8;
    } texts[] = {
        {"", true},
        {"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x94\x91", true},
        {"Zo\xEB", false},           // Latin-1
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xE2\x82", false},         // cut short at the end
    };
    for (const auto& t : texts)
        EXPECT_EQ(isUtf8(t.text), t.utf8) << t.text;
}

class SlipsTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (scratch_.path() / name).string(); }
    std::string writeFile(const std::string& name, std::string_view bytes) {
        EXPECT_TRUE(writeWholeFile(path(name), bytes));
        return path(name);
    }
    // The passwords of a run of plain output, one a line.
    std::vector<std::string> passwordsIn(const std::string& file) {
        return linesOf(readWholeFile(file));
    }
    // Runs keswold-cli with `args`, writing slips.pdf and the passwords; the
    // passwords, or none when the run fails.
    std::vector<std::string> makeSlips(const Args& args) {
        Args all = args;
        all.insert(all.end(),
                   {"--slips", path("slips.pdf"), "-o", path("passwords"), "--eol", "lf"});
        const ProgramRun run = runCli(all);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.status == 0 ? passwordsIn(path("passwords")) : std::vector<std::string>{};
    }

    ScratchFolder scratch_{"keswold-slips-test"};
};

// Slips on each paper, with and without names and notes, long and short
// passwords: every name, password and note is in the text, every QR code
// reads back as its password, every font is embedded, the pages are as many
// as eight slips a page need and of the paper asked for.
TEST_F(SlipsTest, EveryPasswordNameAndQrCodeIsOnItsSlip) {
    const std::string names =
        writeFile("names", "ann\nbob\ncy\u00e9\ndee\neve\nfay\ngus\nhal\nivy\n");
    const struct {
        Args args;
        bool named;
        std::string note; // as printed for "ann", when there is one
        const char* pages;
        const char* size;
    } cases[] = {
        {{"--names", names, "--slip-note", "Change it at first login: ssh {name}@host", "--paper",
          "a4"},
         true,
         "Change it at first login: ssh ann@host",
         "2",
         "595.276 x 841.89 pts (A4)"},
        {{"-n", "8", "-l", "99", "--upper", "--lower", "--digits", "--symbols", "--paper", "letter",
          "--slip-note", "Keep this slip safe"},
         false,
         "Keep this slip safe",
         "1",
         "612 x 792 pts (letter)"},
        {{"-n", "3", "-l", "30", "--digits"}, false, "", "1", "595.276 x 841.89 pts (A4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const std::string pdf = path("slips.pdf");
        const std::vector<std::string> passwords = makeSlips(c.args);
        if (passwords.empty())
            continue;

        EXPECT_EQ(pdfinfoField(pdf, "Pages"), c.pages);
        EXPECT_EQ(pdfinfoField(pdf, "Page size"), c.size);

        const std::string printed = output("pdftotext -raw '" + pdf + "' -");
        const std::string packed = withoutBlanks(printed);
        for (const std::string& password : passwords)
            EXPECT_NE(packed.find(password), std::string::npos) << password;
        if (c.named) {
            for (const std::string& name : linesOf(readWholeFile(names)))
                EXPECT_NE(printed.find(name), std::string::npos) << name;
        }
        if (!c.note.empty()) {
            EXPECT_NE(printed.find(c.note), std::string::npos);
        }

        std::vector<std::string> sorted = passwords;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(qrCodes(pdf, scratch_.path()), sorted);

        const std::vector<std::string> fonts = linesOf(output("pdffonts '" + pdf + "'"));
        ASSERT_GT(fonts.size(), 2u);
        for (std::size_t i = 2; i < fonts.size(); ++i) // after the heading and its rule
            EXPECT_NE(fonts[i].find(" yes "), std::string::npos) << fonts[i];
        EXPECT_NE(output("pdffonts '" + pdf + "'").find("DejaVuSansMono"), std::string::npos);
    }
}

// Slips read at a glance: passphrases printed in whole words and passwords
// with no added blank, in batch order; the title and the labels on every
// slip; the password the largest text, at 14 points or more unless it is
// among the longest passphrases, the name at 12, the note at 10; no text
// covering other text; and every QR code still exactly its password.
TEST_F(SlipsTest, PassphrasesInWholeWordsWithTitleLabelsAndSizes) {
    const std::string names = writeFile("names", "ann\nbob\ncy\ndee\neve\nfay\ngus\nhal\nivy\n");
    // Words of 30 letters: passphrases of 247 characters.
    const std::string longWords = writeFile(
        "long", std::string(30, 'a') + "\n" + std::string(29, 'b') + "c\n" + std::string(30, 'd'));
    const struct {
        Args args;
        std::string separator;
        const char* title;    // as printed on ann's slip, or on every slip; or none
        double leastPassword; // the password's type size at least
        bool named;
        bool noted;
    } cases[] = {
        {{"--names", names, "--passphrase", "--paper", "a4", "--slip-title",
          "Northfield School ({name})", "--slip-note", "Change it at first login: ssh {name}@host"},
         "-",
         "Northfield School (ann)",
         14,
         true,
         true},
        {{"-n", "8", "--separator", " ", "--capitalize", "--paper", "letter", "--slip-title",
          "Your account", "--slip-note", "Keep this slip safe"},
         " ",
         "Your account",
         14,
         false,
         true},
        {{"-n", "8", "--words", "20", "--separator", " ", "--paper", "letter"},
         " ",
         "",
         14,
         false,
         false},
        // The longest password, with everything else a slip holds.
        {{"--names", names, "-l", "99", "--upper", "--lower", "--digits", "--paper", "letter",
          "--slip-title", "Your account", "--slip-note",
          "Change it at first login: ssh {name}@host"},
         "",
         "Your account",
         14,
         true,
         true},
        {{"-n", "3", "--words", "8", "--wordlist", longWords, "--paper", "a4", "--slip-note",
          "Keep it"},
         "-",
         "",
         6,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args[3]);
        const std::string pdf = path("slips.pdf");
        const std::vector<std::string> passwords = makeSlips(c.args);
        if (passwords.empty())
            continue;

        // A page's first line begins with a form feed.
        std::string raw = output("pdftotext -raw '" + pdf + "' -");
        std::erase(raw, '\f');
        const std::vector<std::string> printed = linesOf(raw);
        std::set<std::string> passwordLines;
        std::size_t from = 0; // each after the one before: in batch order
        for (const std::string& password : passwords) {
            bool split = false;
            const std::vector<std::string> lines =
                printedLines(printed, password, c.separator, from, split);
            EXPECT_FALSE(lines.empty()) << password;
            EXPECT_FALSE(split) << password;
            passwordLines.insert(lines.begin(), lines.end());
        }
        const auto count = [&](const std::string& line) {
            return std::count(printed.begin(), printed.end(), line);
        };
        const auto slips = static_cast<long>(passwords.size());
        EXPECT_EQ(count("Password"), slips);
        EXPECT_EQ(count("User name"), c.named ? slips : 0);
        EXPECT_EQ(count("Note"), c.noted ? slips : 0);
        if (*c.title) {
            EXPECT_EQ(count(c.title), std::string(c.title).ends_with("(ann)") ? 1 : slips);
        }

        const std::vector<PlacedWord> words = placedWords(pdf);
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::size_t j = i + 1; j < words.size(); ++j)
                EXPECT_FALSE(overlap(words[i], words[j]))
                    << words[i].text << " and " << words[j].text << " on page " << words[i].page;
        double passwordSize = 100;
        for (const PlacedWord& word : words) {
            if (passwordLines.contains(word.text)) {
                passwordSize = std::min(passwordSize, word.size());
            } else if (word.text == "ann") {
                EXPECT_NEAR(word.size(), 12, 0.1);
            } else if (word.text == "Change" || word.text == "Keep") {
                EXPECT_NEAR(word.size(), 10, 0.1);
            }
        }
        EXPECT_GE(passwordSize, c.leastPassword - 0.05);

        std::vector<std::string> sorted = passwords;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(qrCodes(pdf, scratch_.path()), sorted);
    }
}

// A space is a visible mark, and a password outside ASCII prints whole with
// no QR code, saying why.
TEST_F(SlipsTest, SpacesAndCharactersOutsideAscii) {
    const std::string pdf = path("slips.pdf");
    const std::string text = path("passwords");
    // The extended class less the codes paper cannot show.
    const ProgramRun run = runCli({"-n", "2", "-l", "12", "--extended", "--exclude",
                                   "\u00a0\u00ad\u0081\u008d\u008f\u0090\u009d", "--utf8", "--eol",
                                   "lf", "-o", text, "--slips", pdf});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string packed = withoutBlanks(output("pdftotext -raw '" + pdf + "' -"));
    for (const std::string& password : passwordsIn(text))
        EXPECT_NE(packed.find(password), std::string::npos) << password;
    EXPECT_NE(packed.find("NoQRcode"), std::string::npos);
    EXPECT_EQ(qrCodes(pdf, scratch_.path()), std::vector<std::string>{});

    // Passwords that --typeable keeps to what every layout types alike, space
    // included; a seed whose batch holds one.
    const ProgramRun spaced = runCli({"--seed", "3", "-n", "4", "-l", "40", "--all", "--typeable",
                                      "us", "--eol", "lf", "-o", text, "--slips", pdf});
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    std::vector<std::string> passwords = passwordsIn(text);
    ASSERT_TRUE(std::any_of(passwords.begin(), passwords.end(), [](const std::string& p) {
        return p.find(' ') != p.npos;
    })) << "the seed gives no space: choose another";
    const std::string printed = withoutBlanks(output("pdftotext -raw '" + pdf + "' -"));
    for (const std::string& password : passwords) {
        std::string marked;
        for (const char c : password)
            marked += c == ' ' ? std::string("\u2423") : std::string(1, c);
        EXPECT_NE(printed.find(marked), std::string::npos) << marked;
    }
    std::sort(passwords.begin(), passwords.end());
    EXPECT_EQ(qrCodes(pdf, scratch_.path()), passwords);
}

TEST_F(SlipsTest, WhatSlipsCannotTakeIsRefusedBeforeAnythingIsWritten) {
    const std::string names = writeFile("names", "ann\nbob\n");
    const std::string latin1 = writeFile("latin1", "ann\nZo\xEB\n");
    const std::string pdf = path("slips.pdf");
    const std::string text = path("passwords");
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{"--paper", "a4"}, "--paper needs --slips"},
        {{"--slip-note", "hello"}, "--slip-note needs --slips"},
        {{"--slips", pdf, "--paper", "a5"}, "--paper wants a4 or letter, not 'a5'"},
        {{"--slips", "-"}, "--slips wants a file: a PDF is not written to standard output"},
        {{"--slips", pdf, "--slip-note", "ssh {name}@host"},
         "--slip-note names the slip's {name}, which needs --names"},
        {{"--slips", pdf, "--slip-note", "Zo\xEB"}, "--slip-note is not UTF-8 text"},
        {{"--slips", pdf, "--names", latin1}, "latin1 line 2: not UTF-8 text, which a slip needs"},
        {{"--slips", pdf, "--slip-note", std::string(3000, 'x')},
         "--slip-note is too long for a slip"},
        {{"--slip-title", "Hello"}, "--slip-title needs --slips"},
        {{"--slips", pdf, "--slip-title", "For {name}"},
         "--slip-title names the slip's {name}, which needs --names"},
        {{"--slips", pdf, "--slip-title", "Zo\xEB"}, "--slip-title is not UTF-8 text"},
        {{"--slips", pdf, "--slip-title", std::string(300, 'x')},
         "--slip-title is too long for a slip"},
        {{"--slips", pdf, "--names", names, "--slip-title", "{name} " + std::string(200, 'x')},
         "--slip-title is too long for a slip (on slip 1)"},
        {{"--slips", text, "-o", text}, "is the output too"},
        {{"--slips", names, "--names", names}, "is the names file"},
        // Seeds whose batches hold such codes.
        {{"--slips", pdf, "--all", "--seed", "1", "-n", "20"},
         "which paper cannot show; --all allows such codes"},
        {{"--slips", pdf, "--extended", "--seed", "1", "-n", "20", "-l", "20"},
         "which paper cannot show; --extended allows such codes"},
    };
    for (const auto& c : cases) {
        Args args = c.args;
        if (std::find(args.begin(), args.end(), "-o") == args.end())
            args.insert(args.end(), {"-o", text});
        const ProgramRun run = runCli(args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(pdf)) << c.message;
        EXPECT_FALSE(fs::exists(text)) << c.message;
    }
}

// A terminal under any name gets no PDF, as standard output under "-" does
// not: its bytes would be acted on. Nothing is written, the output neither.
TEST_F(SlipsTest, ATerminalUnderAnyNameGetsNoPdf) {
    const std::string text = path("passwords");
    for (const char* terminal : {"/dev/stdout", "/dev/tty", "/proc/self/fd/1"}) {
        SCOPED_TRACE(terminal);
        const ProgramRun run =
            runOnTerminal(KESWOLD_CLI, {"-n", "2", "-o", text, "--slips", terminal});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "reached the terminal";
        EXPECT_EQ(run.err, "keswold-cli: --slips " + std::string(terminal) +
                               " is a terminal: a PDF is not written to a terminal; give a file "
                               "to print from\n");
        EXPECT_FALSE(fs::exists(text));
    }
}

// The slips replace the old file whole or not at all, together with -o: a
// failure of either leaves both old files as they were.
TEST_F(SlipsTest, AFailureLeavesEveryOldFile) {
    const std::string pdf = writeFile("slips.pdf", "old slips");
    const std::string text = writeFile("passwords", "old passwords");
    const struct {
        Args args;
        rlim_t fileSizeLimit;
        const char* message;
    } cases[] = {
        // The slips fail halfway, as on a full disk.
        {{"-n", "200", "--slips", pdf, "-o", text}, 20000, "slips.pdf: File too large"},
        // The output fails once the slips are written.
        {{"-n", "3", "--slips", pdf, "-o", path("no/such/folder")}, 0, "No such file or directory"},
        {{"-n", "3", "--slips", path("no/such/slips.pdf"), "-o", text},
         0,
         "No such file or directory"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runCli(c.args, c.fileSizeLimit);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(readWholeFile(pdf), "old slips") << c.message;
        EXPECT_EQ(readWholeFile(text), "old passwords") << c.message;
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator{}),
                  2)
            << "no scratch file is left: " << c.message;
    }
}

TEST_F(SlipsTest, ANewFileIsTheOwnersAlone) {
    const mode_t old = umask(0);
    const ProgramRun run = runCli({"-n", "2", "--slips", path("new.pdf"), "-o", path("new")});
    umask(old);
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(stat(path("new.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Without --paper, the system's paper as libpaper reads it: PAPERSIZE, else
// the papersize file (PAPERCONF names it for libpaper 1, the user's
// configuration folder holds it for libpaper 2), and A4 where none is set.
TEST_F(SlipsTest, TheSystemsPaperByDefault) {
    const std::string pdf = path("slips.pdf");
    writeFile("papersize", "letter\n");
    const std::string configured = path("papersize");
    const bool libpaper1 = dlopen("libpaper.so.2", RTLD_LAZY) == nullptr;
    const struct {
        const char* papersize; // PAPERSIZE, or null for none
        bool file;             // the papersize file says letter
        const char* size;      // or the message, when `status` is not 0
        int status = 0;
    } cases[] = {
        {"letter", false, "612 x 792 pts (letter)"},
        {"a4", true, "595.276 x 841.89 pts (A4)"},
        {nullptr, true, "612 x 792 pts (letter)"},
        // libpaper 2 goes on to /etc/papersize and the locale.
        {nullptr, false, libpaper1 ? "595.276 x 841.89 pts (A4)" : nullptr},
        {"legal", false, "612 x 1008 pts"}, // ten slips a page
        {"a5", false, "the paper a5 (148 x 210 mm) is too small for eight slips a page", 2},
        {"bogus", false, "the system's paper size 'bogus' is unknown to libpaper", 1},
    };
    for (const auto& c : cases) {
        if (!c.size)
            continue;
        fs::remove(pdf);
        if (c.papersize)
            setenv("PAPERSIZE", c.papersize, 1);
        setenv("PAPERCONF", c.file ? configured.c_str() : path("none").c_str(), 1);
        setenv("XDG_CONFIG_HOME", c.file ? scratch_.path().c_str() : path("none").c_str(), 1);
        const ProgramRun run = runCli({"-n", "2", "--slips", pdf, "-o", path("passwords")});
        unsetenv("PAPERSIZE");
        unsetenv("PAPERCONF");
        unsetenv("XDG_CONFIG_HOME");
        const std::string asked = std::string(c.papersize ? c.papersize : "no PAPERSIZE") +
                                  (c.file ? ", letter file" : "");
        ASSERT_EQ(run.status, c.status) << asked << ": " << run.err;
        if (c.status == 0) {
            EXPECT_EQ(pdfinfoField(pdf, "Page size"), c.size) << asked;
        } else {
            EXPECT_NE(run.err.find(c.size), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(pdf)) << asked;
        }
    }
}

// The file a library's versioned name loads, or empty when none does.
std::string libraryFile(const char* soname) {
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0)
        return {};
    return map->l_name;
}

// A library or font that is missing is named with the package that holds it,
// and nothing is written. Each is hidden from one run by mounting something
// empty over it in a mount namespace of that run's own (root only).
TEST_F(SlipsTest, AMissingLibraryOrFontIsNamedWithItsPackage) {
#ifdef KESWOLD_TEST_EMULATED
    GTEST_SKIP() << "what the system's own loader does: not under an emulator";
#endif
    if (geteuid() != 0)
        GTEST_SKIP() << "hiding a file from one run needs root";
    const std::string text = writeFile("passwords", "old passwords");
    const std::string pdf = path("slips.pdf");
    fs::create_directory(path("empty"));
    std::string paper = libraryFile("libpaper.so.2");
    if (paper.empty())
        paper = libraryFile("libpaper.so.1");
    const struct {
        std::string hidden;
        std::string emptiness; // what is mounted over it
        Args more;
        const char* message; // empty: the run succeeds without it
    } cases[] = {
        {libraryFile("libcairo.so.2"), "/dev/null", {}, "install the package libcairo2"},
        {libraryFile("libqrencode.so.4"), "/dev/null", {}, "install the package libqrencode4"},
        {paper, "/dev/null", {}, "(or give --paper a4 or --paper letter)"},
        {paper, "/dev/null", {"--paper", "letter"}, ""},
        {"/usr/share/fonts/truetype/dejavu",
         path("empty"),
         {},
         "install the package fonts-dejavu-core"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.hidden.empty()) << c.message;
        std::string command = "unshare --mount sh -c 'mount --bind " + c.emptiness + " " +
                              c.hidden + " && exec " KESWOLD_CLI " -n 2 --slips " + pdf + " -o " +
                              text;
        for (const std::string& arg : c.more)
            command += " " + arg;
        command += "' 2>&1; echo \" status $?\"";
        std::string said;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            said.append(buffer, n);
        pclose(pipe);
        // A chroot, or a container without the right to mount.
        if (said.find("unshare") != std::string::npos || said.find("mount:") != std::string::npos)
            GTEST_SKIP() << "no mount namespace here: " << said;
        if (*c.message == 0) {
            EXPECT_EQ(said, " status 0\n");
            EXPECT_EQ(pdfinfoField(pdf, "Page size"), "612 x 792 pts (letter)");
            fs::remove(pdf);
            writeWholeFile(text, "old passwords");
            continue;
        }
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_NE(said.find(" status 1\n"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(pdf)) << said;
        EXPECT_EQ(readWholeFile(text), "old passwords") << said;
    }
}
