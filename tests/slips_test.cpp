// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli --slips as a user runs it, its PDF read back by the tools a user
// would check it with: pdfinfo, pdftotext, pdffonts, and pdftoppm then zbarimg
// for the QR codes. And the rules for what a slip prints, case by case.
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
    output("pdftoppm -r 150 -gray -png '" + pdf + "' '" + (folder / "page").string() + "'");
    std::string pages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("page"))
            pages += " '" + entry.path().string() + "'";
    // zbarimg exits 4 when a page has no code at all: read it whatever it says.
    std::vector<std::string> codes =
        linesOf(output("zbarimg -q --raw" + pages + " 2>/dev/null; true"));
    std::sort(codes.begin(), codes.end());
    return codes;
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

TEST(SlipText, PasswordLinesKeepEveryCharacterInGroupsOfFour) {
    const struct {
        std::string password;
        int cells;
        std::vector<std::string> lines;
    } cases[] = {
        {"abc", 10, {"abc"}},
        {"abcdefghij", 10, {"abcdefghij"}}, // fits exactly: no groups
        {"abcdefghijk", 10, {"abcd efgh", "ijk"}},
        {"abcdefghijklmnopq", 10, {"abcd efgh", "ijkl mnop", "q"}},
        {"abcdefghijklmnopq", 13, {"abcd efgh", "ijkl mnop", "q"}},
        {"abcdefghijklmnopq", 14, {"abcd efgh ijkl", "mnop q"}},
        {"a b", 10, {"a\u2423b"}},                           // a space gets a visible mark
        {"ab  cdefgh", 5, {"ab\u2423\u2423", "cdef", "gh"}}, // even at a group's end
        {"\x80\xE9", 10, {"\u20AC\u00E9"}},                  // Windows-1252 shown as Unicode
        {"abcdef", 3, {"abcdef"}}, // no room for a group: one line, the drawing's concern
    };
    for (const auto& c : cases)
        EXPECT_EQ(slips::passwordLines(c.password, c.cells), c.lines)
            << c.password << " in " << c.cells;
}

TEST(SlipText, NotesAndText) {
    EXPECT_EQ(slips::noteFor("ssh {name}@host", "ann"), "ssh ann@host");
    EXPECT_EQ(slips::noteFor("{name}{name} {nam}", "b"), "bb {nam}");
    EXPECT_EQ(slips::noteFor("plain", "b"), "plain");
    EXPECT_EQ(slips::noteFor("", "b"), "");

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
        const std::string text = path("passwords");
        Args args = c.args;
        args.insert(args.end(), {"--slips", pdf, "-o", text, "--eol", "lf"});
        const ProgramRun run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> passwords = passwordsIn(text);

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
        for (const auto& entry : fs::directory_iterator(scratch_.path()))
            if (entry.path().filename().string().starts_with("page"))
                fs::remove(entry.path());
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
