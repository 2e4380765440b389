// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli --format ldif proven by OpenLDAP: the change records applied
// with ldapmodify to a real slapd, where every entry then binds with the
// password the people's file gives it and no other; the check of
// --ldap-base against slapd's own reading of the same text; and the names
// keswold-cli refuses as one entry, which slapd indeed takes as one.
#include "support/base64.h"
#include "support/child_process.h"
#include "support/cli_run.h"
#include "support/files.h"
#include "support/people_file.h"
#include "support/slapd_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using namespace keswold::testing;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

constexpr const char* kBase = "o=keswold";
constexpr const char* kBystanderPassword = "bystander's own";

// Every byte of `value` as \hh, which RFC 4514 allows for any byte: the
// test's DNs owe nothing to the program's escaping.
std::string hexEscaped(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "\\%02x", static_cast<unsigned char>(c));
        escaped += hex;
    }
    return escaped;
}

std::string entryDn(const std::string& name, const std::string& parent = kBase) {
    return "uid=" + hexEscaped(name) + "," + parent;
}

// An account whose uid is `name` under `parent`, every value in base64.
std::string accountEntry(const std::string& name, const std::string& password,
                         const std::string& parent = kBase) {
    return "dn:: " + toBase64(entryDn(name, parent)) +
           "\n"
           "objectClass: account\n"
           "objectClass: simpleSecurityObject\n"
           "uid:: " +
           toBase64(name) + "\nuserPassword:: " + toBase64(password) + "\n\n";
}

std::string baseEntry() {
    return std::string("dn: ") + kBase + "\nobjectClass: organization\no: keswold\n\n";
}

class LdifFormat : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (folder_.path() / name).string(); }
    std::string namesFile(const std::vector<std::string>& names) const {
        std::string text;
        for (const std::string& name : names)
            text += name + "\n";
        writeWholeFile(path("names.txt"), text);
        return path("names.txt");
    }
    // keswold-cli's records for `names` under `base` into out.ldif, the
    // passwords into people.json.
    ProgramRun write(const std::vector<std::string>& names, const std::string& base,
                     const Args& more = {}) const {
        std::error_code ignored;
        fs::remove(path("people.json"), ignored);
        Args args{"--format",      "ldif",
                  "--ldap-base",   base,
                  "--names",       namesFile(names),
                  "--people",      path("people.json"),
                  "--people-json", "-o",
                  path("out.ldif")};
        args.insert(args.end(), more.begin(), more.end());
        return runCli(args);
    }
    ScratchFolder folder_{"keswold-ldif"};
};

} // namespace

// Names that LDIF, a DN or a search filter could take for syntax, or that
// try to reach another entry: each changes its own entry's password only.
TEST_F(LdifFormat, EveryEntryBindsWithItsPasswordOnARealServer) {
    const SlapdServer server;
    if (server.missing())
        GTEST_SKIP() << server.error();
    ASSERT_EQ(server.error(), "");
    const std::vector<std::string> names = {
        "alice",        "quote\"d",    "o'brien",      "back\\slash\\",
        "semi;colon",   "-- dash",     "a,b",          "+plus",
        "=eq",          "#hash",       "<less",        "greater>",
        " space first", "space last ", "star*(paren)", "admin,o=keswold",
        "x,uid=admin",  "admin+cn=x",  "colon: value", "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac",
    };
    std::string entries = baseEntry() + accountEntry("admin", kBystanderPassword);
    for (const std::string& name : names)
        entries += accountEntry(name, "placeholder");
    const ProgramRun added = server.add(entries);
    ASSERT_EQ(added.status, 0) << added.err;

    const struct {
        const char* label;
        Args args;
        const char* hashStart;
    } runs[] = {
        {"the system's preferred method", {}, "userPassword: {CRYPT}$"},
        {"argon2id",
         {"--hash", "argon2id", "--hash-memory", "8"},
         "userPassword: {ARGON2}$argon2id$"},
        {"CRLF line ends", {"--hash", "sha512crypt", "--eol", "crlf"}, "userPassword: {CRYPT}$6$"},
    };
    std::vector<std::string> before;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.label);
        Args args{"--symbols", "-l", "16"};
        args.insert(args.end(), run.args.begin(), run.args.end());
        const ProgramRun made = write(names, kBase, args);
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string ldif = readWholeFile(path("out.ldif"));
        EXPECT_NE(ldif.find(run.hashStart), std::string::npos) << ldif;
        const bool crlf = std::find(run.args.begin(), run.args.end(), "crlf") != run.args.end();
        EXPECT_EQ(ldif.find("\r\n") != std::string::npos, crlf);
        const ProgramRun applied = server.modify(path("out.ldif"));
        ASSERT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(applied.err, "");

        const auto people = peopleIn(path("people.json"));
        ASSERT_EQ(people.size(), names.size());
        std::vector<std::string> passwords;
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            ASSERT_EQ(people[i].first, names[i]);
            const std::string& password = people[i].second;
            EXPECT_NE(server.whoAmI(entryDn(names[i]), password), "");
            EXPECT_EQ(server.whoAmI(entryDn(names[i]), password + "x"), "");
            // The records replace the password the last run set.
            if (!before.empty()) {
                EXPECT_EQ(server.whoAmI(entryDn(names[i]), before[i]), "");
            }
            passwords.push_back(password);
        }
        before = passwords;
        EXPECT_NE(server.whoAmI(entryDn("admin"), kBystanderPassword), "");

        std::vector<std::string> uids = names;
        uids.push_back("admin");
        std::sort(uids.begin(), uids.end());
        EXPECT_EQ(server.uids(), uids);
    }
}

// For each base, keswold-cli takes it (status 0) exactly when slapd reads
// it as a DN: a search from it finds the entry or says there is none (0 or
// 32), where a base that is not a DN is result 34. Only attribute types
// that the server's schema knows, with values of any text, so that the
// DN's syntax alone decides.
TEST_F(LdifFormat, BaseDnCheckAgreesWithSlapd) {
    const SlapdServer server;
    if (server.missing())
        GTEST_SKIP() << server.error();
    ASSERT_EQ(server.error(), "");
    const struct {
        const char* base;
        bool slapdTakes;
    } cases[] = {
        {"o=keswold", true},
        {"o = keswold", true},
        {" o=a , o=b ", true},
        {"o=a;o=keswold", true},
        {"cn=a;cn=b", true},
        {"o=a\\,b", true},
        {"o=a\\2Cb", true},
        {"o=a+cn=b", true},
        {"o=a=b", true},
        {"o=a#b", true},
        {"o=\\#a", true},
        {"o=a\\\\", true},
        {"o=a\\ ", true},
        {"o=\\20", true},
        {"o=a\\00b", true},
        {"2.5.4.10=x", true},
        {"cn;lang-en=x", true},
        {"o=\xc3\xa9", true},
        {"o=\\c3\\a9", true},
        {"dc=example,dc=com", true},
        {"o=test, ", false},
        {"o=a,,o=b", false},
        {"o=", false},
        {"=x", false},
        {"o=a\\", false},
        {"o=a\\0", false},
        {"o=a\\zz", false},
        {"o=a\"b", false},
        {"o=a<b", false},
        {"o=a>b", false},
        {"o=\\c3", false},
        {"o=a+", false},
        {"+o=a", false},
        {"O.=a", false},
        {"cn=a;x", false},
        {"2.5.4.010=x", false},
        {"2.5.4.10.=x", false},
        {"o=#", false},
        // No value in BER ('#' and hexadecimal digits), not even a UTF8String.
        {"o=#0C024869", false},
        {"o=#04024869", false},
        // Values in quotes, as RFC 1779 wrote them.
        {"o=\"a\"", true},
        {"o=\"a,b\" , o=c", true},
        {"o=\"a\\\"b\"", true},
        {"o=\"a\"b", false},
        {"o=\"a", false},
        {"o=\"\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("base '") + c.base + "'");
        const ProgramRun search = server.search(c.base, {"-s", "base", "dn"});
        ASSERT_TRUE(search.status == 0 || search.status == 32 || search.status == 34)
            << search.status << " " << search.err;
        const bool slapdTakes = search.status != 34;
        EXPECT_EQ(slapdTakes, c.slapdTakes) << search.err;
        const ProgramRun cli = write({"alice"}, c.base);
        ASSERT_TRUE(cli.status == 0 || cli.status == 2) << cli.status << " " << cli.err;
        EXPECT_EQ(cli.status == 0, slapdTakes) << cli.err;
    }
}

// The pairs keswold-cli refuses as one name are one entry to slapd (the
// second add is refused as existing, 68), and the pairs it takes are two:
// case and blanks, and beyond ASCII Unicode's case and its ways of writing
// one letter, which slapd's matching rule compares as one.
TEST_F(LdifFormat, NamesRefusedAsOneAreOneEntryToSlapd) {
    const SlapdServer server;
    if (server.missing())
        GTEST_SKIP() << server.error();
    ASSERT_EQ(server.error(), "");
    ASSERT_EQ(server.add(baseEntry()).status, 0);
    const struct {
        std::string first;
        std::string second;
        bool oneEntry;
    } cases[] = {
        {"Alice", "alice", true},
        {"bob", " bob ", true},
        {"a b", "a  b", true},
        {"a b", "ab", false},
        {"\xc3\xa9", "\xc3\x89", true},                // é, É
        {"\xc3\xa9", "e\xcc\x81", true},               // é whole, and e with a combining acute
        {std::string("a\xc2\xa0") + "b", "a b", true}, // a no-break space
        {"\xc7\x84", "\xc7\x86", true},                // DŽ, dž as one letter each
        {"\xef\xac\x81", "fi", true},                  // the ligature fi
        {"\xe2\x84\xaa", "k", true},                   // the Kelvin sign
        {"\xef\xbc\x91", "1", true},                   // a fullwidth 1
        {"\xc3\x9f", "ss", false},                     // ß
        {"\xce\xa3", "\xcf\x82", false},               // Σ, final ς
        {"\xc4\xb1", "i", false},                      // dotless ı
        {"a\xe2\x80\x8b"
         "b",
         "ab", false}, // a zero-width space
    };
    int pair = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.first + "' and '" + c.second + "'");
        // Each pair under an entry of its own.
        const std::string ou = "pair" + std::to_string(++pair);
        const std::string parent = "ou=" + ou + "," + kBase;
        const ProgramRun first =
            server.add("dn: " + parent + "\nobjectClass: organizationalUnit\nou: " + ou + "\n\n" +
                       accountEntry(c.first, "1", parent));
        ASSERT_EQ(first.status, 0) << first.err;
        const ProgramRun second = server.add(accountEntry(c.second, "2", parent));
        EXPECT_EQ(second.status, c.oneEntry ? 68 : 0) << second.err;

        const ProgramRun cli = write({c.first, c.second}, kBase);
        EXPECT_EQ(cli.status, c.oneEntry ? 2 : 0) << cli.err;
        if (c.oneEntry) {
            EXPECT_NE(cli.err.find("line 2: the directory takes the name for the one on line 1"),
                      std::string::npos)
                << cli.err;
        }
    }
}
