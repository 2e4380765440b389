// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli as a user runs it: the real binary, real files, and Python's own
// csv and json readers to read its output back.
#include "generator/generate.h"
#include "seeded_batches.h"
#include "text/windows1252.h"

#include "support/child_process.h"
#include "support/cli_run.h"
#include "support/files.h"
#include "support/stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

using namespace keswold;
using namespace keswold::testing;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

ProgramRun runOnTerminal(const Args& args) {
    return keswold::testing::runOnTerminal(KESWOLD_CLI, args);
}

// Whether the bytes hold a code a terminal acts on, other than a line end.
bool holdsControls(std::string_view bytes) {
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if ((code < 0x20 && c != '\n') || code == 0x7F || (code >= 0x80 && code <= 0x9F))
            return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& lines, std::string_view end) {
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append(end);
    return text;
}

// The batch of `--seed 7 -n 3`.
constexpr const char* kSeven = "xZpkUPWoBM\naHZJHXvZxp\nvHMgusznVb\n";

std::string hexOf(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

} // namespace

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/keswold-cli-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs keswold-cli as the user `uid` (group the same, no others), through
    // setpriv as an administrator would; a copy any user can reach, as the
    // build may sit under /root.
    ProgramRun runAs(uid_t uid, const Args& args) {
        if (!fs::exists(path("keswold-cli"))) {
            chmod(dir_.c_str(), 0755);
            fs::copy_file(KESWOLD_CLI, path("keswold-cli"));
            chmod(path("keswold-cli").c_str(), 0755);
        }
        const std::string id = std::to_string(uid);
        Args line{"--reuid=" + id, "--regid=" + id, "--clear-groups"};
        for (const std::string& part : launchLine(path("keswold-cli")))
            line.push_back(part);
        line.insert(line.end(), args.begin(), args.end());
        return runProgram("/usr/bin/setpriv", line);
    }

    std::string writeFile(const std::string& name, std::string_view content) const {
        EXPECT_TRUE(writeWholeFile(path(name), content)) << name;
        return path(name);
    }

    // keswold-cli for a shell script to run; where the tests start it through
    // an emulator, a script that does.
    std::string cliForShell() const {
        const auto line = launchLine(KESWOLD_CLI);
        if (line.size() == 1)
            return KESWOLD_CLI;
        const std::string script =
            writeFile("cli.sh", "#!/bin/sh\nexec '" + line[0] + "' '" + line[1] + "' \"$@\"\n");
        EXPECT_EQ(chmod(script.c_str(), 0700), 0);
        return script;
    }

    // Python's reading of a csv or json file, one line of hex fields a record.
    std::string parsedBack(const char* kind, const std::string& file, bool utf8 = false) const {
        Args args{PARSE_BACK_SCRIPT, kind, file};
        if (utf8)
            args.push_back("utf8");
        const ProgramRun run = runProgram(PYTHON_EXECUTABLE, args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    std::string dir_;
};

// The window's Save writes the same file (cli_window_test.cpp); -o writes
// CR LF as it does, standard output LF.
TEST_F(CliTest, SeededBatchIsTheCoresBatchByteForByte) {
    for (const SeededBatch& c : seededBatches()) {
        const auto passwords = coreBatch(c.options);
        ASSERT_FALSE(passwords.empty());

        // --eol crlf: the window's file, byte for byte.
        Args asWindow = c.args;
        asWindow.insert(asWindow.end(), {"--eol", "crlf", "-o", path("cli.txt")});
        const ProgramRun saved = runCli(asWindow);
        EXPECT_EQ(saved.status, 0) << saved.err;
        EXPECT_EQ(saved.out, "");
        EXPECT_TRUE(readWholeFile(path("cli.txt")) == joined(passwords, "\r\n")) << c.args[1];

        // By default a file and standard output get the same LF lines.
        Args toFile = c.args;
        toFile.insert(toFile.end(), {"-o", path("lf.txt")});
        ASSERT_EQ(runCli(toFile).status, 0);
        const ProgramRun printed = runCli(c.args);
        EXPECT_EQ(printed.status, 0) << printed.err;
        EXPECT_TRUE(printed.out == joined(passwords, "\n")) << c.args[1];
        EXPECT_TRUE(readWholeFile(path("lf.txt")) == printed.out) << c.args[1];
    }
}

TEST_F(CliTest, GnuFormsOfTheOptionsGiveTheSameBatch) {
    const ProgramRun plain = runCli({"--seed", "7", "-n", "3", "-l", "5", "--digits"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(plain.out.size(), 3u * 6);
    const Args forms[] = {
        {"--see", "7", "--cou", "3", "--len=5", "--dig"},
        {"-n3", "-l5", "--seed=7", "--digits", "--"},
        {"--digits", "-l", "5", "-n3", "--seed", "7", "-o", "-"},
        {"--digits", "-n", "9", "--count=3", "-l5", "--seed", "7", "--output=-"},
    };
    for (const Args& args : forms) {
        const ProgramRun run = runCli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, plain.out) << args[0] << " " << args[1];
    }
    EXPECT_FALSE(fs::exists("-")) << "-o - is standard output, not a file named -";

    // A value that begins with '-' is taken as the value it follows.
    const ProgramRun negative = runCli({"--seed", "-5", "-n", "2"});
    EXPECT_EQ(negative.status, 0) << negative.err;
    EXPECT_EQ(negative.out, runCli({"--seed=-5", "-n", "2"}).out);
    EXPECT_EQ(negative.err, "") << "-5 is read as -5";
}

TEST_F(CliTest, NamesFromStandardInput) {
    const std::string names = writeFile("names.txt", "alice\nbob\n");
    const Args args{"--names", "-", "--format", "chpasswd", "--seed", "3"};
    Args fromFile = args;
    fromFile[1] = names;
    const ProgramRun expected = runCli(fromFile);
    ASSERT_EQ(expected.status, 0) << expected.err;

    // As a user's shell runs it, with the file on standard input.
    Args shell{"-c", "exec \"$0\" \"$@\" < " + names, cliForShell()};
    shell.insert(shell.end(), args.begin(), args.end());
    const ProgramRun piped = runProgram("/bin/sh", shell);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, expected.out);

    const ProgramRun none = runCli(args); // standard input is /dev/null
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "keswold-cli: -: no names in the file\n");
}

TEST_F(CliTest, PolicyOptionsGiveTheCoresPolicyBatch) {
    const auto withPolicy = [](const char* length, ClassChoice classes, Policy policy,
                               bool useAll = false) {
        GenerateOptions options = seeded("11", 40, 1, classes, useAll);
        options.lengthText = length;
        options.policy = policy;
        return options;
    };
    Policy threeAndTwo;
    threeAndTwo.minimums = {0, 0, 3, 2, 0};
    Policy lettersLeft;
    leaveOutLookalikes(lettersLeft.permitted);
    for (const char code : std::string_view("xyz\x80"))
        lettersLeft.permitted[static_cast<unsigned char>(code)] = false;
    const struct {
        Args args;
        GenerateOptions core;
    } cases[] = {
        {{"--upper", "--digits", "--each-class", "-l", "4"},
         withPolicy("4", {.upper = true, .numeric = true}, {.eachClass = true})},
        // The minimums choose their classes.
        {{"--min-digits", "3", "--min-symbols", "2", "-l", "8"},
         withPolicy("8", {.numeric = true, .symbols = true}, threeAndTwo)},
        {{"--lower", "--extended", "--no-lookalikes", "--exclude", "xy\u20ACz"},
         withPolicy("10", {.lower = true, .extended = true}, lettersLeft)},
        {{"--all", "--no-lookalikes", "--exclude", "xyz\u20AC", "-l", "30"},
         withPolicy("30", {}, lettersLeft, true)},
        {{"--digits", "--each-class", "--bits", "80"},
         withPolicy("25", {.numeric = true}, {.eachClass = true})},
        {{"--upper", "--digits", "--max-repeat", "1", "--no-sequence", "3", "--first", "upper",
          "--last", "digits,upper", "-l", "6"},
         withPolicy("6", {.upper = true, .numeric = true},
                    {.shape = {.maxRepeat = 1,
                               .noSequence = 3,
                               .firstClasses = 1,
                               .lastClasses = 1 | 4}})},
    };
    for (const auto& c : cases) {
        Args args{"--seed", "11", "-n", "40"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, joined(coreBatch(c.core), "\n")) << c.args[0];
    }
}

// What a US and a German keyboard type alike, checked by hand against the
// keycaps (keyboard_test.cpp checks it against the layouts' own data).
constexpr std::string_view kUsDe =
    " !$%,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXabcdefghijklmnopqrstuvwx";

TEST_F(CliTest, TypeableNarrowsTheCodesAndComposesWithAPolicy) {
    Policy usDe;
    usDe.permitted = {};
    for (const char code : kUsDe)
        usDe.permitted[static_cast<unsigned char>(code)] = true;
    GenerateOptions core = seeded("5", 40, 12, {.upper = true, .numeric = true});
    core.policy = usDe;
    core.policy.eachClass = true;
    const ProgramRun run = runCli({"--seed", "5", "-n", "40", "-l", "12", "--upper", "--digits",
                                   "--each-class", "--typeable", "us,de"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, joined(coreBatch(core), "\n"));

    // Every code a US and a German keyboard type alike, and nothing else,
    // each equally likely.
    const ProgramRun all =
        runCli({"--seed", "6", "-n", "2000", "-l", "50", "--all", "--typeable", "us,de"});
    ASSERT_EQ(all.status, 0) << all.err;
    std::array<std::uint64_t, 256> counts{};
    for (const char c : all.out)
        if (c != '\n')
            ++counts[static_cast<unsigned char>(c)];
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(counts[code] > 0, usDe.permitted[code]) << code;
    EXPECT_LT(chiSquare(counts, usDe.permitted), chiSquareOneInAMillion(63));

    // Exact entropy with every restriction at once: capitals A-X less the
    // look-alikes B D G I O Q S and the excluded X (16), small letters a-x
    // less l and o (22), digits 3 4 7 9 (4); passwords holding all three
    // classes, by inclusion and exclusion.
    const auto power = [](long double base) { return std::pow(base, 12.0L); };
    const long double allowed =
        power(42) - power(26) - power(20) - power(38) + power(4) + power(22) + power(16);
    char told[96];
    std::snprintf(told, sizeof told, "12 characters from 42 codes: %.1f bits in each password",
                  static_cast<double>(std::log2(allowed)));
    const ProgramRun policy =
        runCli({"--entropy", "-n", "1", "-l", "12", "--upper", "--lower", "--digits",
                "--each-class", "--no-lookalikes", "--exclude", "X", "--typeable", "us,de"});
    ASSERT_EQ(policy.status, 0) << policy.err;
    EXPECT_NE(policy.err.find(told), std::string::npos) << policy.err;
    // One layout: the German keyboard's own letters.
    const ProgramRun german = runCli({"--entropy", "-n", "1", "--extended", "--typeable", "de"});
    EXPECT_NE(german.err.find("10 characters from 9 codes: 31.7 bits"), std::string::npos)
        << german.err;
}

// The names the shells' completions offer for --typeable: the system's
// layouts and variants, each one the option takes.
TEST_F(CliTest, LayoutNamesForCompletionAreTheOnesTypeableTakes) {
    const ProgramRun run = runCli({"--list-typeable-layouts"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> names;
    for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos;
         start = end + 1)
        names.push_back(run.out.substr(start, end - start));
    ASSERT_GT(names.size(), 100u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "each once";
    for (const char* known : {"us", "de", "de(nodeadkeys)", "us(dvorak)", "fr(bepo)"})
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), known)) << known;
    // A spread of them, each taken by --typeable.
    for (std::size_t i = 0; i < names.size(); i += names.size() / 8) {
        const ProgramRun typeable = runCli({"-n", "1", "--all", "--typeable", names[i]});
        EXPECT_EQ(typeable.status, 0) << names[i] << ": " << typeable.err;
    }
    // Only alone: it is no option of a batch.
    EXPECT_EQ(runCli({"-n", "1", "--list-typeable-layouts"}).status, 2);
}

TEST_F(CliTest, CsvAndJsonReadBackToTheSameBytes) {
    // Enough passwords of every code that commas, quotes, CR, LF, NUL and the
    // other control codes all occur.
    const GenerateOptions options = seeded("1", 600, 99, {}, true);
    const auto passwords = coreBatch(options);
    const std::string all = joined(passwords, "");
    for (const char c : {',', '"', '\r', '\n', '\0', '\x7f', '\x81', '\x80', '\xfe'})
        ASSERT_NE(all.find(c), std::string::npos) << int(c);

    std::string namesText;
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
        const char* const kinds[] = {"user", "o\"brien", "smith, j", "Zo\xc3\xab", "semi;colon"};
        names.push_back(kinds[i % 5] + std::to_string(i));
        namesText += names.back() + (i % 2 ? "\r\n" : "\n");
    }
    const std::string namesFile = writeFile("names.txt", namesText);

    std::string expected, expectedNamed;
    for (std::size_t i = 0; i < passwords.size(); ++i) {
        expected += hexOf(passwords[i]) + "\n";
        expectedNamed += hexOf(passwords[i]) + " " + hexOf(names[i]) + "\n";
    }

    const struct {
        const char* format;
        bool named = false; // names from a file, else a count
        Args extra{};
        bool utf8 = false; // read back as UTF-8 text, else as bytes
    } cases[] = {
        {.format = "csv"},
        {.format = "csv", .named = true},
        {.format = "csv", .named = true, .extra = {"--utf8"}, .utf8 = true},
        {.format = "csv", .extra = {"--eol", "lf"}},
        {.format = "json", .utf8 = true},
        {.format = "json", .named = true, .extra = {"--eol", "lf"}, .utf8 = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.named ? " named " : " ") +
                     (c.extra.empty() ? "" : c.extra[0]));
        Args args{"--seed", "1", "-l", "99", "--all", "--format", c.format, "-o", path("out")};
        if (c.named)
            args.insert(args.end(), {"--names", namesFile});
        else
            args.insert(args.end(), {"-n", "600"});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramRun run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(parsedBack(c.format, path("out"), c.utf8) ==
                    (c.named ? expectedNamed : expected));
    }
}

TEST_F(CliTest, JsonIsValidUtf8WithControlCodesEscaped) {
    const ProgramRun run =
        runCli({"--seed", "3", "-n", "300", "-l", "99", "--all", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char c : run.out)
        ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << int(c);
    EXPECT_NE(run.out.find("\\u0000"), std::string::npos);
    EXPECT_NE(run.out.find("\\u007F"), std::string::npos);
    EXPECT_NE(run.out.find("\\u0081"), std::string::npos)
        << "a code Windows-1252 leaves unassigned";
    EXPECT_NE(run.out.find("\xe2\x82\xac"), std::string::npos) << "0x80 is the euro sign";
}

TEST_F(CliTest, ChpasswdLinesPairNamesWithPasswordsInOrder) {
    const std::string names = writeFile("names.txt", "alice\r\nbob\ncarol");
    // Without the codes no one types at a login, which chpasswd refuses.
    const std::string untypeable = "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC2\xA0\xC2\xAD";
    GenerateOptions options = seeded("5", 3, 12, {.symbols = true, .extended = true});
    for (const unsigned char code : {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD})
        options.policy.permitted[code] = false;
    const auto passwords = coreBatch(options);
    const ProgramRun run =
        runCli({"--names", names, "--format", "chpasswd", "--seed", "5", "-l", "12", "--symbols",
                "--extended", "--exclude", untypeable, "-n", "3", "-o", path("pw")});
    ASSERT_EQ(run.status, 0) << run.err;
    // chpasswd hashes what it is given, and a login is typed in UTF-8.
    EXPECT_TRUE(readWholeFile(path("pw")) == "alice:" + utf8OfWindows1252(passwords[0]) +
                                                 "\nbob:" + utf8OfWindows1252(passwords[1]) +
                                                 "\ncarol:" + utf8OfWindows1252(passwords[2]) +
                                                 "\n")
        << "LF lines, even in a file";

    // Plain lines with names hold the passwords alone, in the names' order.
    const ProgramRun plain = runCli({"--names", names, "--seed", "5", "-l", "12", "--symbols",
                                     "--extended", "--exclude", untypeable});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(plain.out == joined(passwords, "\n"));
}

TEST_F(CliTest, BadInputIsRefusedWithItsStatusAndNothingWritten) {
    const std::string names3 = writeFile("three", "a\nb\nc\n");
    const std::string empty = writeFile("empty", "");
    const std::string blank = writeFile("blank", "a\n\nb\n");
    const std::string colon = writeFile("colon", "a\nb:c\n");
    const std::string latin1 = writeFile("latin1", "Zo\xeb\n");
    fs::create_directory(path("folder"));
    const std::string longSeed(81, '7');

    const struct {
        Args args;
        int status;
        const char* message;
    } cases[] = {
        {{"--bogus"}, 2, "--bogus is not an option"},
        {{"-x"}, 2, "-x is not an option"},
        {{"-hv"}, 2, "-v is not an option"},
        {{"-\xc3\xa9"}, 2, "'-\xc3\xa9' is not an option"},
        {{"--bogus=3"}, 2, "--bogus is not an option"},
        {{"stray"}, 2, "'stray' is not an option"},
        {{"--", "-n3"},
         2,
         "'-n3' comes after --, so it is an argument, and keswold-cli takes none"},
        {{"-n", "2", "--", "-l", "5"}, 2, "'-l' comes after --, so it is an argument"},
        {{"--count"}, 2, "--count needs a value"},
        {{"-l"}, 2, "-l needs a value"},
        {{"--e"},
         2,
         "--e is ambiguous (--extended, --each-class, --exclude, --expire, --eol or --entropy)"},
        {{"--l=5"}, 2, "--l is ambiguous (--length, --lower, --last or --ldap-base)"},
        {{"--upper=yes"}, 2, "--upper takes no value"},
        {{"--up=yes"}, 2, "--upper takes no value"},
        {{"--cou", "0"}, 2, "--count wants a whole number from 1 to 32767, not '0'"},
        {{"-n", "0"}, 2, "-n wants a whole number from 1 to 32767, not '0'"},
        {{"-hn0"}, 2, "-n wants a whole number"},
        {{"--count", "32768"}, 2, "--count wants a whole number from 1 to 32767, not '32768'"},
        {{"--count=1.5"}, 2, "not '1.5'"},
        {{"--count", "+5"}, 2, "not '+5'"},
        {{"--count", "4e4"}, 2, "not '4e4'"},
        {{"--count="}, 2, "not ''"},
        {{"-l", "100"}, 2, "-l wants a whole number from 1 to 99, not '100'"},
        {{"--length", "-3"}, 2, "not '-3'"},
        {{"--format", "xml"},
         2,
         "--format wants plain, csv, json, chpasswd, cloud-init, htpasswd, postgres or ldif, not "
         "'xml'"},
        {{"--form=chpass"},
         2,
         "--format wants plain, csv, json, chpasswd, cloud-init, htpasswd, postgres or ldif, not "
         "'chpass'"},
        {{"-o", ""}, 2, "-o wants a file name"},
        {{"--names="}, 2, "--names wants a file name"},
        {{"--eol", "cr"}, 2, "--eol wants lf or crlf, not 'cr'"},
        {{"--seed", longSeed}, 2, "--seed holds at most 80 characters"},
        {{"--all", "--each-class"}, 2, "--each-class cannot go with --all: it has no classes"},
        {{"--all", "--min-lower", "2"}, 2, "--min-lower cannot go with --all"},
        {{"--upper", "--digits", "--each-class", "--exclude", "0123456789"},
         2,
         "no character of --digits is left, and --each-class needs one"},
        {{"--min-symbols", "1", "--exclude", "!\"#$%&'()*+,-./:;<=>?@"},
         2,
         "no character of --symbols is left, and --min-symbols needs one"},
        {{"--digits", "--exclude", "0123456789"}, 2, "no character is left to draw from"},
        {{"-l", "5", "--min-upper", "3", "--min-lower", "3"},
         2,
         "the minimums add up to 6 characters, more than the length, 5"},
        {{"--bits", "90", "--min-upper", "50", "--min-lower", "50"},
         2,
         "add up to 100 characters, more than the longest length, 99"},
        {{"--bits", "70", "-l", "5"}, 2, "--bits cannot go with --length"},
        {{"--digits", "--bits", "400"},
         2,
         "--bits 400 is out of reach: 99 characters give 328.8 bits"},
        {{"--bits", "-3"},
         2,
         "--bits wants a number of bits above 0, such as 80 or 72.5, not '-3'"},
        {{"--bits", "0"}, 2, "--bits wants a number of bits above 0, such as 80 or 72.5, not '0'"},
        {{"--bits=0.0"}, 2, "--bits wants a number of bits above 0"},
        {{"--bits", "1e999"}, 2, "--bits wants a number of bits"},
        {{"--min-digits", "-1"}, 2, "--min-digits wants a whole number from 0 to 99, not '-1'"},
        {{"--min-extended", "1.5"}, 2, "not '1.5'"},
        {{"--min-upper", "100"}, 2, "not '100'"},
        {{"--exclude", "x\u03A9"}, 2, "--exclude holds '\u03A9', which has no Windows-1252 code"},
        {{"--exclude", "\xE9t\xE9"}, 2, "--exclude is not UTF-8 text"},
        {{"--typeable", "us,xx"}, 2, "--typeable 'us,xx': unknown keyboard layout 'xx'"},
        {{"--typeable", "de(foo)"}, 2, "the keyboard layout 'de' has no variant 'foo'"},
        {{"--typeable", ""}, 2, "--typeable '': no keyboard layout given"},
        {{"--typeable", "us,,de"}, 2, "an empty entry in the layout list 'us,,de'"},
        {{"--digits", "--typeable", "us,fr"}, 2, "no character is left to draw from"},
        {{"--upper", "--digits", "--each-class", "--typeable", "us,fr"},
         2,
         "no character of --digits is left, and --each-class needs one"},
        {{"--max-repeat", "0"}, 2, "--max-repeat wants a whole number from 1 to 99, not '0'"},
        {{"--no-sequence", "2"}, 2, "--no-sequence wants a whole number from 3 to 99, not '2'"},
        {{"--first", "letters"},
         2,
         "--first wants class names separated by commas: upper, lower, digits, symbols or "
         "extended, not 'letters'"},
        {{"--last", "upper,"}, 2, "--last wants class names separated by commas"},
        {{"--first", "digits"},
         2,
         "--first digits and the classes chosen (--upper and --lower) have no character in "
         "common"},
        {{"--digits", "--symbols", "--last", "symbols,upper", "--exclude",
          "!\"#$%&'()*+,-./:;<=>?@"},
         2,
         "--last upper,symbols and --exclude leave no character in common"},
        {{"--digits", "--exclude", "012345678", "--max-repeat", "1", "--no-sequence", "3", "-l",
          "2"},
         2,
         "--max-repeat 1 leaves no password of 2 characters over the 1 code the other options "
         "allow"},
        {{"--upper", "--exclude", "ABCDEFGHIJKLMNOPQRSTUVWX", "--max-repeat", "1", "-l", "20", "-n",
          "32767"},
         2,
         "--max-repeat 1 keeps 1 in 5.24e+05 of the passwords drawn, too few to make 32767 of 20 "
         "characters in a moment"},
        {{"--upper", "--lower", "--digits", "--symbols", "--min-upper", "20", "--min-lower", "20",
          "--min-digits", "20", "--min-symbols", "20", "--max-repeat", "99", "--no-sequence", "99",
          "--bits", "80"},
         2,
         "--max-repeat 99 and --no-sequence 99 with these minimums are too many cases to count"},
        // One digit, never twice in a row: a password of one character only.
        {{"--digits", "--exclude", "012345678", "--max-repeat", "1", "--bits", "5"},
         2,
         "--bits 5 is out of reach: 1 character gives 0.0 bits, the most any length gives"},
        {{"--passphrase", "--no-sequence", "3"}, 2, "--no-sequence cannot go with a passphrase"},
        {{"--first", "upper", "--words", "4"}, 2, "--first cannot go with a passphrase"},
        {{"--format", "chpasswd"}, 2, "needs --names"},
        {{"--format", "chpasswd", "--names", names3, "--all"}, 2, "cannot go with --all"},
        {{"--format", "chpasswd", "--names", names3, "--eol", "crlf"}, 2, "--eol crlf"},
        {{"--names", names3, "-n", "4"}, 2, "--count 4 does not agree with 3 names"},
        {{"--names", empty}, 2, "no names"},
        {{"--names", blank}, 2, "blank line 2: an empty name"},
        {{"--names", colon, "--format", "chpasswd"}, 2, "colon line 2: a chpasswd name cannot"},
        {{"--names", latin1, "--format", "json"}, 2, "latin1 line 1: not UTF-8"},
        {{"--names", path("missing")}, 1, "missing: No such file or directory"},
        {{"--names", path("folder")}, 1, "folder: Is a directory"},
    };
    const std::string target = writeFile("target", "old content");
    for (const auto& c : cases) {
        Args args{"-o", target};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun toFile = runCli(args);
        EXPECT_EQ(toFile.status, c.status) << c.args[0];
        EXPECT_EQ(toFile.err.find('\n'), toFile.err.size() - 1) << "one line: " << toFile.err;
        EXPECT_NE(toFile.err.find(c.message), std::string::npos) << toFile.err;
        EXPECT_EQ(toFile.err.rfind("keswold-cli: ", 0), 0u) << toFile.err;
        EXPECT_EQ(readWholeFile(target), "old content");

        const ProgramRun toOut = runCli(c.args);
        EXPECT_EQ(toOut.status, c.status) << c.args[0];
        EXPECT_EQ(toOut.out, "") << c.args[0];
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 7)
        << "no file made and none left behind";
}

TEST_F(CliTest, FileErrorsGiveTheSystemsReasonAndKeepTheOldFile) {
    const struct {
        std::string output;
        const char* message;
    } cases[] = {
        {path("no/such/folder"), "No such file or directory"},
        {dir_, "Is a directory"},
        // There, but no file can be made beside it to replace it.
        {"/proc/keswold-new", "The file cannot be written (the folder /proc takes no new files)"},
        {"/proc/version", geteuid() == 0
                              ? "The file cannot be written (the folder /proc takes no new files)"
                              : "The existing file is not writable (Permission denied)"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runCli({"-o", c.output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "keswold-cli: " + c.output + ": " + c.message + "\n");
    }

    // A write that fails halfway, as on a full disk.
    const std::string target = writeFile("target", "old content");
    const ProgramRun full = runCli({"-n", "32000", "-l", "99", "-o", target}, 100000);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "keswold-cli: " + target + ": File too large\n");
    EXPECT_EQ(readWholeFile(target), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1)
        << "the scratch file is gone";

    const ProgramRun noRoom = runCli({"-n", "5"}, 0, "/dev/full");
    EXPECT_EQ(noRoom.status, 1);
    EXPECT_EQ(noRoom.err, "keswold-cli: standard output: No space left on device\n");
}

TEST_F(CliTest, OutputFilePermissionsAndLinks) {
    const mode_t old = umask(0);
    const ProgramRun fresh = runCli({"-o", path("new")});
    umask(old);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    struct stat info;
    ASSERT_EQ(stat(path("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "a new file is its owner's only";

    writeFile("shared", "old");
    chmod(path("shared").c_str(), 0640);
    fs::create_symlink("shared", path("link"));
    ASSERT_EQ(runCli({"-n", "3", "-o", path("link")}).status, 0);
    EXPECT_TRUE(fs::is_symlink(path("link"))) << "the link stays a link";
    EXPECT_EQ(readWholeFile(path("shared")).size(), 3u * 11);
    ASSERT_EQ(stat(path("shared").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "an existing file keeps its permissions";
}

TEST_F(CliTest, APipeOrDeviceIsWrittenNotReplaced) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // Opened for reading first, so that the program's open for writing does
    // not wait; the small batch fits in the pipe.
    const int reader = open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ProgramRun run = runCli({"--seed", "7", "-n", "3", "-o", path("pipe")});
    EXPECT_EQ(run.status, 0) << run.err;
    char buffer[256];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    close(reader);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), kSeven);
    EXPECT_TRUE(fs::is_fifo(path("pipe")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

// LF wherever the output goes, so `> f` and `-o f` make the same file; CR LF
// only when asked.
TEST_F(CliTest, LinesEndWithLfUnlessCrlfIsAsked) {
    const auto passwords = coreBatch(seeded("9", 4, 6, {.numeric = true}));
    const Args base{"--seed", "9", "-n", "4", "-l", "6", "--digits"};
    const struct {
        Args extra{};
        bool toFile;
        const char* end;
    } cases[] = {
        {{}, false, "\n"},
        {{}, true, "\n"},
        {{"--eol", "crlf"}, false, "\r\n"},
        {{"--eol", "crlf"}, true, "\r\n"},
        {{"--eol", "lf"}, true, "\n"},
        {{"--eol", "crlf", "--eol", "lf"}, true, "\n"},
    };
    for (const auto& c : cases) {
        Args args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        if (c.toFile)
            args.insert(args.end(), {"-o", path("out")});
        const ProgramRun run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(c.toFile ? readWholeFile(path("out")) : run.out, joined(passwords, c.end));
    }
}

TEST_F(CliTest, EntropyIsToldOnStandardError) {
    const struct {
        Args args;
        const char* told;
    } cases[] = {
        {{"--entropy"},
         "10 characters from 52 codes: 57.0 bits in each password, 570 bits in "
         "the batch of 10\n"},
        {{"--entropy", "--digits", "-l", "99", "-n", "32000"},
         "99 characters from 10 codes: 328.9 bits in each password, 10523868 bits in the batch "
         "of 32000\n"},
        {{"--entropy", "--all", "-n", "1"}, "from 255 codes: 79.9 bits"},
        {{"--entropy", "--extended", "-n", "1"}, "from 127 codes: 69.9 bits"},
        // log2(36^4 - 26^4 - 10^4) = log2(1212640)
        {{"--entropy", "-l", "4", "--upper", "--digits", "--each-class", "-n", "1"},
         "4 characters from 36 codes: 20.2 bits"},
        // 255 codes less 41 look-alikes
        {{"--entropy", "--all", "--no-lookalikes", "-n", "1"}, "from 214 codes: 77.4 bits"},
        // 24 digits give 79.7 bits, 25 give 83.0
        {{"--entropy", "--digits", "--bits", "80", "-n", "1"},
         "25 characters from 10 codes: 83.0 bits"},
        // 10 * 9^3 digits with no digit twice in a row: log2(7290)
        {{"--entropy", "--digits", "--max-repeat", "1", "-l", "4", "-n", "1"},
         "4 characters from 10 codes: 12.8 bits"},
        // 12 characters give log2(10 * 9^11) = 38.2 bits, 13 give 41.4
        {{"--entropy", "--digits", "--max-repeat", "1", "--bits", "40", "-n", "1"},
         "13 characters from 10 codes: 41.4 bits"},
        // A digit first and last of letters and digits: 10 * 62^8 * 10.
        {{"--entropy", "--upper", "--lower", "--digits", "--first", "digits", "--last", "digits",
          "-l", "10", "-n", "1"},
         "10 characters from 62 codes: 54.3 bits"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runCli(c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos);
    }
    const ProgramRun seededRun = runCli({"--entropy", "--seed", "42"});
    EXPECT_NE(seededRun.err.find("warning: a seeded batch is only as secret as its seed"),
              std::string::npos)
        << seededRun.err;
    EXPECT_EQ(runCli({"--seed", "42"}).err, "") << "no figures unless asked";
}

// A filter that leaves a password under 40 bits is told on one line, with
// the options that cut it; the batch is still made. Passwords that the
// classes and length alone keep short, or a length --bits chose, are the
// user's choice and get no warning.
TEST_F(CliTest, AFilterThatLeavesLittleIsTold) {
    const struct {
        Args args;
        const char* warning; // nullptr: none
    } cases[] = {
        {{"--typeable", "us(dvorak),us"},
         "--typeable leaves 4 codes: 20.0 bits in each password of 10 characters, under 40"},
        // 13 digits hold 43.2 bits; 0 1 2 5 6 8 are look-alikes.
        {{"--digits", "-l", "13", "--no-lookalikes"},
         "--no-lookalikes leaves 4 codes: 26.0 bits in each password of 13 characters"},
        {{"--digits", "-l", "13", "--exclude", "012345"}, "--exclude leaves 4 codes: 26.0 bits"},
        {{"--digits", "-l", "13", "--exclude", "3", "--no-lookalikes"},
         "--exclude and --no-lookalikes leave 3 codes: 20.6 bits"},
        // Only the option that took a digit away is named.
        {{"--digits", "-l", "13", "--exclude", "!", "--no-lookalikes"},
         "--no-lookalikes leaves 4 codes"},
        {{"--extended", "--typeable", "de", "--exclude", "x"}, "--typeable leaves 9 codes"},
        {{"--digits", "-l", "12", "--exclude", "0"}, nullptr},       // 12 digits: 39.9 bits anyway
        {{"--upper", "--exclude", "0", "--no-lookalikes"}, nullptr}, // 18 capitals: 41.7 bits
        {{"--typeable", "us(dvorak),us", "--bits", "30"}, nullptr},
        {{"--typeable", "us,de"}, nullptr},
    };
    for (const auto& c : cases) {
        Args args{"-n", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runCli(args);
        const std::string shown = c.args.back();
        ASSERT_EQ(run.status, 0) << shown << run.err;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << shown;
        if (!c.warning) {
            EXPECT_EQ(run.err, "") << shown;
            continue;
        }
        EXPECT_EQ(run.err.rfind("keswold-cli: warning: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

TEST_F(CliTest, ASeedReadAsAnotherNumberIsRefusedAndOneWrittenOtherwiseIsTaken) {
    struct Case {
        const char* seed;
        const char* readAs; // nullptr: taken, and gives the batch of `same`
        const char* same = nullptr;
    };
    const Case cases[] = {
        {.seed = "correct horse battery staple", .readAs = "0"},
        {.seed = "", .readAs = "0"},
        {.seed = "12abc", .readAs = "12"},
        {.seed = "7e", .readAs = "7"},
        {.seed = "1e400", .readAs = "1.7976931348623157e+308"},
        {.seed = "12345678901234567890123456789", .readAs = "1.2345678901234568e+28"},
        {.seed = "12345678901234567890123456788", .readAs = "1.2345678901234568e+28"},
        {.seed = "0.30000000000000000001", .readAs = "0.3"},
        {.seed = "123456789012345678", .readAs = "123456789012345680"},
        {.seed = "007", .readAs = nullptr, .same = "7"},
        {.seed = " -0.50 ", .readAs = nullptr, .same = "-0.5"},
        {.seed = "32e3", .readAs = nullptr, .same = "32000"},
        {.seed = "0.1", .readAs = nullptr, .same = "0.1"},
        {.seed = "-0", .readAs = nullptr, .same = "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.seed + "'");
        const ProgramRun run = runCli({"--seed", c.seed, "-n", "3"});
        if (c.readAs) {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(std::string("--seed '") + c.seed +
                                   "' would be read as the number " + c.readAs + ", "),
                      std::string::npos)
                << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, runCli({"--seed", c.same, "-n", "3"}).out);
    }
}

TEST_F(CliTest, TimerModeBatchesDifferAndKeepToTheClasses) {
    const ProgramRun first = runCli({"-n", "200", "-l", "50", "--digits", "--symbols"});
    const ProgramRun second = runCli({"-n", "200", "-l", "50", "--digits", "--symbols"});
    ASSERT_EQ(first.status, 0);
    EXPECT_NE(first.out, second.out);
    EXPECT_EQ(first.out.size(), 200u * 51);
    for (const char c : first.out)
        ASSERT_TRUE(c == '\n' || (c >= 33 && c <= 64)) << int(c);
}

TEST_F(CliTest, ATerminalGetsNoCodesItWouldActOn) {
    const std::string refusal =
        "keswold-cli: the batch holds control codes a terminal would act on; to get them, write "
        "to a file (-o FILE) or a pipe, or use --format json\n";
    // Enough characters that every code of the classes occurs.
    const Args big{"--seed", "1", "-n", "300", "-l", "99"};
    const struct {
        Args args;
        bool refused;
    } cases[] = {
        {{"--all"}, true},
        {{"--all", "--format", "csv", "-o", "-"}, true},
        {{"--all", "-o", "/dev/stdout"}, true}, // the terminal under another name
        {{"--extended", "--utf8"}, true},       // 0x81 and the like become C1 controls
        {{"--extended"}, true}, // raw 0x80 to 0x9F: C1 controls to an 8-bit terminal
        {{"--all", "--format", "json"}, false},
        {{"--symbols", "--digits", "--eol", "crlf"}, false},
    };
    for (const auto& c : cases) {
        Args args = big;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runOnTerminal(args);
        const std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        if (c.refused) {
            EXPECT_EQ(run.status, 2) << shown;
            EXPECT_EQ(run.err, refusal) << shown;
            EXPECT_EQ(run.out, "") << shown;
            const ProgramRun piped = runCli(args);
            EXPECT_EQ(piped.status, 0) << shown;
            EXPECT_TRUE(holdsControls(piped.out)) << "a pipe gets them: " << shown;
        } else {
            EXPECT_EQ(run.status, 0) << shown << run.err;
            EXPECT_EQ(run.out, runCli(args).out) << shown;
        }
    }
    // The terminal, or standard output, under any name: known by what the name
    // opens.
    for (const char* name : {"/dev/tty", "/proc/thread-self/fd/1", "/dev//stdout", "/dev/./fd/1",
                             "/proc/self/fd/./1", "/proc/self/fd/1"}) {
        Args args = big;
        args.insert(args.end(), {"--all", "-o", name});
        const ProgramRun run = runOnTerminal(args);
        EXPECT_EQ(run.status, 2) << name << ": " << run.err;
        EXPECT_EQ(run.err, refusal) << name;
        EXPECT_EQ(run.out, "") << name;
    }
    const ProgramRun plain =
        runOnTerminal({"--seed", "7", "-n", "3", "--eol", "lf", "-o", "/dev/tty"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, kSeven);

    // A name with a code a terminal acts on is refused in every format,
    // before anything is written.
    for (const std::string name : {"bob\x1b]0;owned\x07\x1b[1A\x1b[2K", "b\x9bob", "b\xc2\x9bob"})
        for (const char* format : {"plain", "csv", "json", "chpasswd"}) {
            const std::string names = writeFile("names", "alice\n" + name + "\n");
            const ProgramRun run = runOnTerminal({"--names", names, "--format", format});
            const std::string code = name[1] == 'o' ? "0x1B" : "0x9B";
            EXPECT_EQ(run.status, 2) << format << ": " << hexOf(name);
            EXPECT_EQ(run.err, "keswold-cli: " + names + " line 2: a control code (" + code +
                                   ") in the name, which no account name holds\n");
            EXPECT_EQ(run.out, "") << format;
        }
    // Letters whose UTF-8 bytes run from 0x80 to 0x9F are no controls.
    const std::string letters = writeFile("letters", "Zo\xc3\xab\nJos\xc3\xa9\xe2\x82\xac\n");
    const ProgramRun named = runOnTerminal({"--names", letters, "--format", "csv"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("Jos\xc3\xa9\xe2\x82\xac"), std::string::npos) << named.out;

    // A file is written whatever standard output is.
    const ProgramRun toFile = runOnTerminal({"--seed", "1", "--all", "-o", path("all")});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(readWholeFile(path("all")).size(), 10u * 11);
}

TEST_F(CliTest, HelpAndVersion) {
    const ProgramRun help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* option : {"--count", "--length", "--seed", "--output", "--format", "--names",
                               "--eol", "--utf8", "--entropy", "--all", "--extended", "--typeable"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(runCli({"-h"}).out, help.out);

    const ProgramRun version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "keswold-cli (Keswold) " KESWOLD_VERSION "\n"
                           "Copyright (C) 2026 Dunmarrow\n"
                           "License GPL-3.0-or-later: GNU GPL version 3 or later "
                           "<https://gnu.org/licenses/gpl.html>.\n"
                           "This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(runCli({"--vers"}).out, version.out);
}

// In a shared sticky folder such as /tmp another user plants a link to a
// file of theirs that anyone may write. The system's rules for such links
// apply as for a shell's `>`; wherever the passwords land, the other user
// cannot read them.
TEST_F(CliTest, ALinkPlantedInASharedFolderGivesItsOwnerNothing) {
    if (geteuid() != 0 || !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root and setpriv, to play two users";
    constexpr uid_t kOther = 4242, kVictim = 4243;
    chmod(dir_.c_str(), 0755);
    fs::create_directory(path("shared"));
    chmod(path("shared").c_str(), 01777);
    fs::create_directory(path("theirs"));
    chmod(path("theirs").c_str(), 0777);
    ASSERT_EQ(chown(path("theirs").c_str(), kOther, kOther), 0);
    const std::string theirs = writeFile("theirs/x", "theirs\n");
    chmod(theirs.c_str(), 0666);
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    fs::create_symlink(theirs, path("shared/pw.txt"));
    ASSERT_EQ(lchown(path("shared/pw.txt").c_str(), kOther, kOther), 0);

    const ProgramRun run =
        runAs(kVictim, {"--seed", "7", "-n", "3", "--eol", "lf", "-o", path("shared/pw.txt")});
    std::ifstream rule("/proc/sys/fs/protected_symlinks");
    int protectedLinks = 0;
    rule >> protectedLinks;
    if (protectedLinks == 1) {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
        EXPECT_EQ(readWholeFile(theirs), "theirs\n");
    } else {
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.err;
    }
    for (const std::string& file : {path("shared/pw.txt"), theirs}) {
        const ProgramRun seen = runProgram(
            "/usr/bin/setpriv", {"--reuid=4242", "--regid=4242", "--clear-groups", "cat", file});
        EXPECT_EQ(seen.out.find("xZpkUPWoBM"), std::string::npos)
            << "the other user read the passwords in " << file;
    }
}

// A folder the user may not write, holding a file the user may: the message
// names the folder, which is what stands in the way.
TEST_F(CliTest, ALockedFolderIsNamedInTheMessage) {
    if (geteuid() != 0 || !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root and setpriv, to be an ordinary user";
    fs::create_directory(path("locked"));
    const std::string file = writeFile("locked/w", "old");
    chmod(file.c_str(), 0666);
    chmod(path("locked").c_str(), 0555);
    const ProgramRun run = runAs(4243, {"-o", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keswold-cli: " + file +
                           ": Permission denied (cannot make a file in the folder " +
                           path("locked") + ")\n");
    EXPECT_EQ(readWholeFile(file), "old");
}

// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are written
// through the descriptor the shell handed over, where it stands: into a
// pipe, or into a file after what is already there, which stays.
TEST_F(CliTest, DescriptorNamesAreWrittenWhereTheyStand) {
    const std::string seven = kSeven;
    const struct {
        const char* script; // $1 is keswold-cli, $2 the file
        const char* before;
        std::string after;
    } cases[] = {
        {R"({ echo header; "$1" --seed 7 -n 3 --eol lf -o /dev/stdout; echo footer; } > "$2")", "",
         "header\n" + seven + "footer\n"},
        {R"({ echo header; "$1" --seed 7 -n 3 --eol lf -o /dev/stdout; } >> "$2")", "old\n",
         "old\nheader\n" + seven},
        {R"("$1" --seed 7 -n 3 --eol lf -o /dev/stdout | cat > "$2")", "", seven},
        {R"("$1" --seed 7 -n 3 --eol lf -o /dev/stderr 2> "$2")", "", seven},
        {R"("$1" --seed 7 -n 3 --eol lf -o /dev/fd/3 3>> "$2")", "old\n", "old\n" + seven},
        {R"("$1" --seed 7 -n 3 --eol lf -o /proc/self/fd/3 3> "$2")", "old\n", seven},
        {R"("$1" --seed 7 -n 3 --eol lf -o >(cat > "$2"); wait $!)", "", seven},
        // Standard output under other names: appended to, never replaced.
        {R"(exec "$1" --seed 7 -n 3 --eol lf -o /dev//stdout >> "$2")", "old\n", "old\n" + seven},
        {R"(exec "$1" --seed 7 -n 3 --eol lf -o /proc/thread-self/fd/1 >> "$2")", "old\n",
         "old\n" + seven},
        {R"(exec "$1" --seed 7 -n 3 --eol lf -o /proc/$$/fd/1 >> "$2")", "old\n", "old\n" + seven},
        {R"(exec "$1" --seed 7 -n 3 --eol lf -o /dev/./fd/1 >> "$2")", "old\n", "old\n" + seven},
        {R"(exec "$1" --seed 7 -n 3 --eol lf -o "$2" >> "$2")", "old\n", "old\n" + seven},
    };
    const std::string file = path("out");
    const std::string cli = cliForShell();
    for (const auto& c : cases) {
        writeFile("out", c.before);
        const ProgramRun run = runProgram("/bin/bash", {"-c", c.script, "bash", cli, file});
        EXPECT_EQ(run.status, 0) << c.script << ": " << run.err;
        EXPECT_EQ(readWholeFile(file), c.after) << c.script;
    }
    const ProgramRun closed = runCli({"-o", "/dev/fd/9"});
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err, "keswold-cli: /dev/fd/9: Bad file descriptor\n");
}

// A names file that no batch can use, or names chpasswd would not match to
// their accounts: status 2, the file and line named, nothing written.
TEST_F(CliTest, NamesThatCannotBeUsedAreRefused) {
    std::string huge;
    while (huge.size() < 10000000)
        huge += "someone\n";
    const struct {
        std::string names; // a path, or the text of a file
        const char* format;
        const char* message;
    } cases[] = {
        {"/dev/zero", "plain", "--names /dev/zero: more than a batch can use"},
        {"/dev/urandom", "csv", "--names /dev/urandom: more than a batch can use"},
        {huge, "plain", "more than a batch can use (32767 names of at most 256 bytes)"},
        {std::string(257, 'a') + "\n", "csv", "line 1: a name longer than 256 bytes"},
        {"alice\n bob\n", "chpasswd", "line 2: a blank before or after the name"},
        {"alice \r\nbob\n", "chpasswd", "line 1: a blank before or after the name"},
        {"alice\nb\tob\n", "chpasswd", "line 2: a tab in the name"},
        {"alice\nbob\rcarol\n", "chpasswd", "line 2: a CR inside the line"},
        {"alice\nbob\nalice\r\n", "chpasswd",
         "line 3: the name is on line 1 too, and chpasswd would keep only the last"},
        {"alice\nbob\x1b[2K\n", "csv", "line 2: a control code (0x1B) in the name"},
        {"del\x7f\n", "json", "line 1: a control code (0x7F) in the name"},
        {"alice\nbob\n\x85"
         "carol\n",
         "plain", "line 3: a control code (0x85) in the name"},
    };
    const std::string target = writeFile("target", "old content");
    for (const auto& c : cases) {
        const std::string names =
            c.names.starts_with("/dev/") ? c.names : writeFile("names", c.names);
        const ProgramRun run = runCli({"--names", names, "--format", c.format, "-o", target});
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(readWholeFile(target), "old content");
    }

    // A byte-order mark before the first name is no part of it.
    const std::string marked = writeFile("marked", "\xEF\xBB\xBF"
                                                   "alice\r\nbob\r\n");
    const ProgramRun run = runCli({"--names", marked, "--format", "chpasswd", "--seed", "7"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("alice:", 0), 0u) << run.out;
}

// The output is the names file under whatever name: refused before anything
// is written, so the names are not lost.
TEST_F(CliTest, TheNamesFileIsNeverTheOutput) {
    const std::string users = writeFile("users", "alice\nbob\n");
    fs::create_symlink("users", path("link"));
    fs::create_hard_link(users, path("hard"));
    for (const std::string& output : {users, path("link"), path("hard")}) {
        const ProgramRun run = runCli({"--names", users, "--format", "chpasswd", "-o", output});
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_EQ(run.err, "keswold-cli: the output " + output + " is the names file " + users +
                               ": it would be replaced\n");
        EXPECT_EQ(readWholeFile(users), "alice\nbob\n");
    }
}

// Out of memory is said in words, with status 1. The memory is limited with
// the shell's ulimit: first to what the program needs to start and make one
// password, then just above that, where a full batch of long names cannot fit.
TEST_F(CliTest, OutOfMemoryIsSaidInWords) {
    if (const char* why = memoryLimitUnavailable())
        GTEST_SKIP() << why;
    std::string names;
    for (int i = 0; i < 32767; ++i)
        names += std::to_string(i) + std::string(240, 'n') + "\n";
    const std::string file = writeFile("names", names);
    const auto limited = [&](int kib, const Args& args) {
        return runUnderMemoryLimit(kib, KESWOLD_CLI, args);
    };
    int enough = 0;
    for (int kib = 2048; kib <= 262144 && !enough; kib += 512)
        if (limited(kib, {"-n", "1"}).status == 0)
            enough = kib;
    ASSERT_GT(enough, 0) << "the program never started under a limit";
    const ProgramRun run = limited(enough + 2048, {"--names", file, "-l", "99"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "keswold-cli: not enough memory\n");
}
