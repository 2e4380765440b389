// SPDX-License-Identifier: GPL-3.0-or-later

// The libraries keswold-cli loads, as the dynamic loader itself reports them
// (LD_DEBUG=files): those that only one option needs are loaded only when it
// is given, and one that cannot be loaded is named with its package.
#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace keswold::testing;

namespace {

using Args = std::vector<std::string>;

// keswold-cli started by env(1) with `variables` added to its environment.
ProgramRun runCliWith(const Args& variables, const Args& args) {
    Args command = variables;
    command.push_back(KESWOLD_CLI);
    command.insert(command.end(), args.begin(), args.end());
    return runProgram("/usr/bin/env", command);
}

// Whether the loader reported loading a library whose name begins so.
bool loaded(const ProgramRun& run, const std::string& name) {
    return run.err.find("file=" + name) != std::string::npos;
}

} // namespace

TEST(OptionLibraries, KeyboardLibrariesAreLoadedOnlyForTypeable) {
#ifdef KESWOLD_TEST_EMULATED
    GTEST_SKIP() << "what the system's own loader does: not under an emulator";
#endif
    const ScratchFolder folder;
    const std::string output = (folder.path() / "out.txt").string();
    const struct {
        Args args;
        bool keyboard;
    } cases[] = {
        {{"-n", "1", "-l", "8"}, false},
        {{"-n", "1", "-l", "8", "-o", output}, false},
        {{"--seed", "4", "-n", "3", "--all", "--format", "json", "--entropy"}, false},
        {{"-n", "1", "--upper", "--min-upper", "2", "--no-lookalikes", "--exclude", "Q"}, false},
        {{"-n", "1", "--typeable", "us,de"}, true},
    };
    // libxml2 comes with the layout registry, and ICU with libxml2 where
    // Debian builds it so (12, not 13): none of them is loaded without
    // --typeable.
    const char* keyboardLibraries[] = {"libxkbcommon.so.0", "libxkbregistry.so.0"};
    const char* registryLibraries[] = {"libxml2.so.", "libicuuc.so."};
    for (const auto& c : cases) {
        const ProgramRun run = runCliWith({"LD_DEBUG=files"}, c.args);
        ASSERT_EQ(run.status, 0) << c.args.back() << ": " << run.err;
        // What every run loads, to show that the loader's report was read.
        EXPECT_TRUE(loaded(run, "libsodium.so.23")) << run.err;
        for (const char* library : keyboardLibraries)
            EXPECT_EQ(loaded(run, library), c.keyboard) << c.args.back() << ": " << library;
        if (!c.keyboard) {
            for (const char* library : registryLibraries)
                EXPECT_FALSE(loaded(run, library)) << c.args.back() << ": " << library;
        }
    }
}

TEST(OptionLibraries, ALibraryThatCannotBeLoadedIsNamedWithItsPackage) {
#ifdef KESWOLD_TEST_EMULATED
    GTEST_SKIP() << "what the system's own loader does: not under an emulator";
#endif
    const struct {
        const char* soname;
        const char* package;
    } cases[] = {
        {"libxkbcommon.so.0", "libxkbcommon0"},
        {"libxkbregistry.so.0", "libxkbregistry0"},
    };
    for (const auto& c : cases) {
        // A broken copy found first on the library path, as a damaged or
        // half-removed package would leave it.
        const ScratchFolder folder;
        ASSERT_TRUE(writeWholeFile((folder.path() / c.soname).string(), ""));
        const std::string output = (folder.path() / "out.txt").string();
        ASSERT_TRUE(writeWholeFile(output, "old content"));
        const std::string path = "LD_LIBRARY_PATH=" + folder.path().string();

        const ProgramRun typeable =
            runCliWith({path}, {"-n", "1", "--typeable", "us", "-o", output});
        EXPECT_EQ(typeable.status, 1) << c.soname;
        EXPECT_EQ(typeable.err.rfind(std::string("keswold-cli: --typeable 'us': cannot load ") +
                                         c.soname + " (install the package " + c.package + "): ",
                                     0),
                  0u)
            << typeable.err;
        EXPECT_EQ(typeable.err.find('\n'), typeable.err.size() - 1) << "one line: " << typeable.err;
        EXPECT_EQ(readWholeFile(output), "old content");

        // Without the option nothing of the library is wanted.
        const ProgramRun plain = runCliWith({path}, {"-n", "1", "-o", output});
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(readWholeFile(output).size(), 11u) << "ten characters and LF";
    }
}

TEST(OptionLibraries, LibcryptoIsLoadedOnlyForScramAndNamedWithItsPackage) {
#ifdef KESWOLD_TEST_EMULATED
    GTEST_SKIP() << "what the system's own loader does: not under an emulator";
#endif
    for (const char* method : {"sha256crypt", "scram-sha-256"}) {
        const ProgramRun run =
            runCliWith({"LD_DEBUG=files"}, {"-n", "1", "--hash", method, "--format", "csv"});
        ASSERT_EQ(run.status, 0) << method << ": " << run.err;
        EXPECT_EQ(loaded(run, "libcrypto.so.3"), method == std::string("scram-sha-256")) << method;
    }

    const ScratchFolder folder;
    ASSERT_TRUE(writeWholeFile((folder.path() / "libcrypto.so.3").string(), ""));
    const std::string output = (folder.path() / "out.csv").string();
    ASSERT_TRUE(writeWholeFile(output, "old content"));
    const ProgramRun broken =
        runCliWith({"LD_LIBRARY_PATH=" + folder.path().string()},
                   {"-n", "1", "--hash", "scram-sha-256", "--format", "csv", "-o", output});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err.rfind("keswold-cli: --hash scram-sha-256: cannot load libcrypto.so.3 "
                               "(install the package libssl3 or libssl3t64): ",
                               0),
              0u)
        << broken.err;
    EXPECT_EQ(readWholeFile(output), "old content");
}

// A directory compares names beyond ASCII by Unicode's tables, which
// libunistring holds: loaded for --format ldif only when a name needs it.
TEST(OptionLibraries, LibunistringIsLoadedOnlyForDirectoryNamesBeyondAscii) {
#ifdef KESWOLD_TEST_EMULATED
    GTEST_SKIP() << "what the system's own loader does: not under an emulator";
#endif
    const ScratchFolder folder;
    const std::string names = (folder.path() / "names.txt").string();
    const std::string output = (folder.path() / "out.ldif").string();
    const Args ldif{"--format", "ldif",     "--ldap-base", "o=x", "--names",
                    names,      "--people", "/dev/null",   "-o",  output};
    for (const bool beyondAscii : {false, true}) {
        ASSERT_TRUE(writeWholeFile(names, beyondAscii ? "alice\nZo\xC3\xAB\n" : "alice\nzoe\n"));
        const ProgramRun run = runCliWith({"LD_DEBUG=files"}, ldif);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(loaded(run, "libunistring.so."), beyondAscii);
    }

    // Neither release's library can be loaded.
    const ScratchFolder broken;
    for (const char* soname : {"libunistring.so.5", "libunistring.so.2"})
        ASSERT_TRUE(writeWholeFile((broken.path() / soname).string(), ""));
    ASSERT_TRUE(writeWholeFile(output, "old content"));
    const ProgramRun run = runCliWith({"LD_LIBRARY_PATH=" + broken.path().string()}, ldif);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("keswold-cli: " + names +
                                ": names beyond ASCII are compared as a directory compares them, "
                                "with libunistring: cannot load libunistring.so.5 (install the "
                                "package libunistring5): ",
                            0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("; cannot load libunistring.so.2 (install the package libunistring2)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readWholeFile(output), "old content");
}
