// SPDX-License-Identifier: GPL-3.0-or-later

// PostgreSQL's SCRAM-SHA-256 verifiers and keswold-cli --format postgres: the
// verifiers checked against a value worked out apart from libcrypto, and the
// scripts applied with psql to a real server, where every role logs in with
// the password the people's file gives it and no other.
#include "hash/scram_verifier.h"
#include "support/child_process.h"
#include "support/cli_run.h"
#include "support/files.h"
#include "support/people_file.h"
#include "support/postgres_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace keswold;
using namespace keswold::testing;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

} // namespace

// The verifier takes the form SCRAM-SHA-256$iterations:salt$StoredKey:ServerKey, each part in
// base64. With the salt bytes 0, 1, 2 and so on and 4096 iterations, the result must match the
// expected value byte for byte.
TEST(ScramVerifier, IsPostgresqlsStoredFormOfTheKeys) {
    const hash::CryptoLibrary library;
    ASSERT_TRUE(library.loaded()) << library.error();
    unsigned char salt[hash::kScramSaltBytes];
    // The counter is an unsigned char, so this loop ends only while the salt is shorter than 256
    // bytes.
    for (unsigned char i = 0; i < sizeof salt; ++i)
        salt[i] = i;
    // Worked out with Python's hashlib and hmac.
    EXPECT_EQ(hash::scramVerifier(library, "pencil", salt, 4096),
              "SCRAM-SHA-256$4096:AAECAwQFBgcICQoLDA0ODw==$zHCdol2044/ZyWzPLi7oxApCkamKw9Z+E4U/"
              "QApd/5Y=:dd5peBOitVnLNFu7VmwP+HiDaaw4OUCv396eVCWhYiE=");
}

// The cases mark the edges of what is accepted. Space and '~' are taken. Tab (below space), DEL
// (0x7f) and any byte of 0x80 or more are refused, whether it is part of UTF-8 or a single-byte
// code.
TEST(ScramVerifier, TakesPrintableAsciiOnly) {
    const struct {
        const char* password;
        bool taken;
    } cases[] = {
        {"Abc xyz~!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}", true},
        {"caf\xc3\xa9", false}, // é in UTF-8
        {"caf\xe9", false},     // é in Windows-1252
        {"tab\there", false},
        {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hash::scramTakes(c.password), c.taken) << c.password;
}

// Sixty-four equal passwords would give equal verifiers if any salt were repeated, so the test
// compares the salts alone.
TEST(ScramVerifier, EachPasswordHasASaltOfItsOwn) {
    const hash::CryptoLibrary library;
    const std::vector<std::string> passwords(64, "same");
    // The 16 is the iteration count, which shows up as "$16:" in each verifier.
    const hash::HashedBatch batch = hash::scramBatch(library, passwords, 16, 4);
    ASSERT_EQ(batch.error, "");
    std::vector<std::string> salts;
    for (const std::string& verifier : batch.hashes) {
        ASSERT_TRUE(verifier.starts_with("SCRAM-SHA-256$16:")) << verifier;
        // "SCRAM-SHA-256$" is 14 characters long, so searching from index 14 skips the first '$'
        // and finds the one after the salt. The kept prefix is "SCRAM-SHA-256$16:<salt>".
        salts.push_back(verifier.substr(0, verifier.find('$', 14)));
    }
    std::sort(salts.begin(), salts.end());
    // After sorting, std::unique returns end() only when no two salts are equal.
    EXPECT_EQ(std::unique(salts.begin(), salts.end()), salts.end());
}

// Each test gets its own scratch folder, so files left by one case are seen only by later cases of
// the same test.
class PostgresFormat : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (folder_.path() / name).string(); }
    // Each call overwrites names.txt, so the file always holds the text of the latest call.
    std::string namesFile(const std::string& text) const {
        writeWholeFile(path("names.txt"), text);
        return path("names.txt");
    }
    ScratchFolder folder_{"keswold-postgres"};
};

// Every case must exit with status 2, print its message, leave out.sql as it was and create no
// people's file. "P" stands for the people's file path, and an empty names text means no --names
// is passed.
TEST_F(PostgresFormat, BadInputIsRefusedAndWritesNothing) {
    const struct {
        std::string names;
        Args args;
        const char* message;
    } cases[] = {
        {"", {"--format", "postgres", "--people", "P"}, "--format postgres needs --names"},
        {"a\n",
         {"--format", "postgres", "--hash", "bcrypt", "--people", "P"},
         "--format postgres takes --hash scram-sha-256 only"},
        {"a\n", {"--format", "postgres"}, "the passwords would be lost"},
        {"a\n" + std::string(64, 'x') + "\n",
         {"--format", "postgres", "--people", "P"},
         "line 2: a name longer than 63 bytes"},
        {"pg_monitor2\n", {"--format", "postgres", "--people", "P"}, "line 1: PostgreSQL keeps"},
        {"a\nb\na\n", {"--format", "postgres", "--people", "P"}, "line 3: the name is on line 1"},
        {"caf\xe9\n", {"--format", "postgres", "--people", "P"}, "line 1: not UTF-8"},
        {"a\n",
         {"--format", "postgres", "--people", "P", "--extended"},
         "printable ASCII only (PostgreSQL's SASLprep would change or refuse others, and the "
         "login could fail): leave out --extended"},
        {"a\n",
         {"--format", "postgres", "--people", "P", "--passphrase", "--separator", "\xc3\xa9"},
         "choose a --wordlist and --separator of printable ASCII"},
        {"a\n",
         {"--format", "postgres", "--people", "P", "--eol", "crlf"},
         "--format postgres cannot go with --eol crlf"},
        {"a\n",
         {"--format", "chpasswd", "--hash", "scram-sha-256", "--people", "P"},
         "--hash scram-sha-256 is PostgreSQL's verifier, which no account's password takes"},
        {"a\n",
         {"--format", "cloud-init", "--hash", "scram-sha-256", "--people", "P"},
         "--hash scram-sha-256 is PostgreSQL's verifier"},
    };
    // out.sql starts with known content, so any write by a refused run would show up.
    ASSERT_TRUE(writeWholeFile(path("out.sql"), "old"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Args args = c.args;
        // Only whole arguments equal to "P" are replaced. The option names themselves are left
        // alone.
        std::replace(args.begin(), args.end(), std::string("P"), path("people.csv"));
        args.insert(args.end(), {"-o", path("out.sql")});
        if (!c.names.empty())
            args.insert(args.end(), {"--names", namesFile(c.names)});
        const ProgramRun run = runCli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(readWholeFile(path("out.sql")), "old");
        EXPECT_FALSE(fs::exists(path("people.csv")));
    }
}

// With no -o, the script goes to standard output. None of the people's passwords may appear there,
// and the --hash-cost of 64 must appear as the verifier's iteration count.
TEST_F(PostgresFormat, PlainPasswordsNeverGoIntoTheScript) {
    const ProgramRun run = runCli({"--format", "postgres", "--names", namesFile("alice\nbob\n"),
                                   "--people", path("people.json"), "--people-json", "--symbols",
                                   "-l", "20", "--hash-cost", "64"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto people = peopleIn(path("people.json"));
    ASSERT_EQ(people.size(), 2u);
    for (const auto& [name, password] : people) {
        EXPECT_EQ(run.out.find(password), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("PASSWORD 'SCRAM-SHA-256$64:"), std::string::npos) << run.out;
    }
}

// Names that SQL, psql or a shell could take for syntax, each one a role
// of exactly that name on the server, and nothing else.
TEST_F(PostgresFormat, EveryRoleLogsInWithItsPasswordOnARealServer) {
    const PostgresServer server;
    if (server.missing())
        GTEST_SKIP() << server.error();
    ASSERT_EQ(server.error(), "");
    // The admin role is the target of the DROP ROLE admin inside the names. It still being there
    // at the end shows that no name ran as SQL.
    ASSERT_EQ(server.admin({"-c", "CREATE ROLE admin LOGIN"}).status, 0);
    const std::vector<std::string> names = {
        "alice",
        "Alice",
        "x\"; DROP ROLE admin; --",
        "o'brien'); DROP ROLE admin; --",
        "back\\slash\\",
        "semi;colon",
        "-- dash",
        "a,b",
        "+plus",
        "=eq",
        "#hash",
        " space before",
        "space after ",
        "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac",
        "$role$ END $$; DROP ROLE admin; --",
        ":var :'var' \\q",
        "\\! touch /tmp/keswold-pwned",
    };
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    const std::string names_ = namesFile(text);

    std::vector<std::vector<std::string>> passwordsOf;
    // The second run uses the same names against roles that already exist. Its script must
    // therefore change their passwords rather than fail on a role that is already there.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "made" : "changed");
        const std::string script = path("roles.sql");
        const std::string people = path("people.json");
        const ProgramRun made =
            runCli({"--format", "postgres", "--names", names_, "--people", people, "--people-json",
                    "-o", script, "--symbols", "-l", "16"});
        ASSERT_EQ(made.status, 0) << made.err;
        const ProgramRun applied = server.admin({"-q", "-f", script});
        ASSERT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(applied.err, "");

        const auto records = peopleIn(people);
        ASSERT_EQ(records.size(), names.size());
        std::vector<std::string> passwords;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The people's file keeps the order of the names file, which lets records be matched
            // to names by index.
            ASSERT_EQ(records[i].first, names[i]);
            passwords.push_back(records[i].second);
            // The test expects logIn to return the role's name and a newline when the login
            // succeeds, and an empty string when it is refused. A password with one character
            // added must be refused.
            EXPECT_EQ(server.logIn(names[i], passwords[i]), names[i] + "\n") << names[i];
            EXPECT_EQ(server.logIn(names[i], passwords[i] + "x"), "") << names[i];
        }
        passwordsOf.push_back(passwords);
    }
    // The second script changed every password: the first ones are refused.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(server.logIn(names[i], passwordsOf[0][i]), "") << names[i];

    // std::sort orders strings by unsigned byte values, and COLLATE "C" orders by bytes too.
    // Because of this, the two role lists can be compared as whole strings.
    std::vector<std::string> expected = names;
    expected.push_back("admin");
    std::sort(expected.begin(), expected.end());
    std::string roles;
    for (const std::string& name : expected)
        roles += name + "\n";
    // The backslash makes '_' a literal character instead of a LIKE wildcard. The built-in pg_
    // roles and the server's own superuser are left out of the list.
    EXPECT_EQ(server.query("SELECT rolname FROM pg_roles WHERE rolname NOT LIKE 'pg\\_%' AND "
                           "rolname <> current_user ORDER BY rolname COLLATE \"C\""),
              roles);
    // The last name holds psql's \! shell escape. The file's absence shows that the name never
    // reached a shell.
    EXPECT_FALSE(fs::exists("/tmp/keswold-pwned"));
}
