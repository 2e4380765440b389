// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/cli_options.h"

#include "cli/formats/htpasswd.h"
#include "cli/formats/ldap_dn.h"
#include "text/exact_number.h"
#include "text/numeric_text.h"
#include "text/windows1252.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <getopt.h>
#include <string_view>
#include <vector>

namespace keswold::cli {
namespace {

// The window's seed field holds at most this many characters; a longer seed
// could not be typed there, so it could never give the window's batch.
constexpr std::size_t kMaxSeedCharacters = 80;

// Characters as the seed field counts them: UTF-16 code units.
std::size_t fieldCharacters(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The whole of `value` as a number: a digit first (no sign, no blank), and
// nothing after the number.
template <typename Number> bool readExactly(std::string_view value, Number& number) {
    const char* last = value.data() + value.size();
    const auto [end, fault] = std::from_chars(value.data(), last, number);
    return !value.empty() && value.front() >= '0' && value.front() <= '9' && fault == std::errc() &&
           end == last;
}

// --min-upper and the like: at least N characters of the class; a minimum
// above 0 chooses its class, as --upper does.
void setMinimum(OptionSetting& s, CharClass c) {
    int least = 0;
    s.noteCharacterOption();
    if (!s.wholeNumber(0, 99, least))
        return;
    s.options.policy.minimums[static_cast<int>(c)] = least;
    if (least > 0)
        s.chooseClass(s.options.classes.*kClassFlags[static_cast<int>(c)]);
}

void leaveOut(OptionSetting& s) {
    std::string codes;
    std::string unmapped;
    if (windows1252OfUtf8(s.value, codes, unmapped)) {
        for (const char code : codes)
            s.options.policy.permitted[static_cast<unsigned char>(code)] = false;
    } else if (unmapped.size() == 1 && static_cast<unsigned char>(unmapped[0]) >= 0x80) {
        s.fail("is not UTF-8 text", false);
    } else {
        s.fail("holds '" + unmapped + "', which has no Windows-1252 code", false);
    }
}

// --separator: UTF-8 text turned into Windows-1252 codes as --exclude is;
// something the passphrase can be split back at.
void setSeparator(OptionSetting& s) {
    std::string codes;
    std::string unmapped;
    s.options.passphrase = true;
    if (!windows1252OfUtf8(s.value, codes, unmapped)) {
        if (unmapped.size() == 1 && static_cast<unsigned char>(unmapped[0]) >= 0x80)
            s.fail("is not UTF-8 text", false);
        else
            s.fail("holds '" + unmapped + "', which has no Windows-1252 code", false);
    } else if (codes.empty()) {
        s.fail("cannot be empty: the words would run together, and two lists of words could "
               "give the same passphrase",
               false);
    } else if (std::any_of(codes.begin(), codes.end(), [](char c) {
                   const auto code = static_cast<unsigned char>(c);
                   return code < 0x20 || code == 0x7F || !isAssignedInWindows1252(code);
               })) {
        s.fail("cannot hold a control code", false);
    } else {
        s.options.separator = codes;
        s.options.separatorChosen = true;
    }
}

// --first and --last: a comma-separated list of class names, as the class
// options spell them.
void setEndClasses(OptionSetting& s, std::uint8_t& into) {
    s.noteCharacterOption();
    const std::vector<std::string> names = choicesOf(*s.row);
    std::uint8_t classes = 0;
    std::string_view rest = s.value;
    for (;;) {
        const std::string_view name = rest.substr(0, rest.find(','));
        const auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end()) {
            s.fail("wants class names separated by commas: upper, lower, digits, symbols or "
                   "extended");
            return;
        }
        classes |= static_cast<std::uint8_t>(1u << (found - names.begin()));
        if (name.size() == rest.size())
            break;
        rest.remove_prefix(name.size() + 1);
    }
    into = classes;
}

void setBits(OptionSetting& s) {
    double bits = 0;
    if (!readExactly(s.value, bits) || !std::isfinite(bits) || bits <= 0) {
        s.fail("wants a number of bits above 0, such as 80 or 72.5");
        return;
    }
    s.options.bits = bits;
}

// Every option of keswold-cli. getopt_long's table, --help and the shells'
// completions are all written from these rows, so a new option is a row here
// (in the place --help should show it) and a field of CliOptions.
constexpr OptionRow kOptions[] = {
    {.name = "count",
     .letter = 'n',
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "passwords to make, 1 to 32767 (default 10)",
     .apply =
         [](OptionSetting& s) {
             s.wholeNumber(1, 32767, s.options.count);
             s.options.countGiven = true;
         }},
    {.name = "length",
     .letter = 'l',
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "characters in each, 1 to 99 (default 10)",
     .apply =
         [](OptionSetting& s) {
             s.noteCharacterOption();
             s.wholeNumber(1, 99, s.options.length);
             s.options.lengthGiven = true;
         }},
    {.name = "upper",
     .help = "the class A to Z",
     .apply = [](OptionSetting& s) { s.chooseClass(s.options.classes.upper); }},
    {.name = "lower",
     .help = "the class a to z",
     .apply = [](OptionSetting& s) { s.chooseClass(s.options.classes.lower); }},
    {.name = "digits",
     .help = "the class 0 to 9",
     .apply = [](OptionSetting& s) { s.chooseClass(s.options.classes.numeric); }},
    {.name = "symbols",
     .help = "the class of the 22 symbols !\"#$%&'()*+,-./:;<=>?@",
     .apply = [](OptionSetting& s) { s.chooseClass(s.options.classes.symbols); }},
    {.name = "extended",
     .help = "the class of the codes 128 to 254",
     .apply = [](OptionSetting& s) { s.chooseClass(s.options.classes.extended); }},
    {.name = "all",
     .help = "every code 0 to 254, as \"Use All\"",
     .apply =
         [](OptionSetting& s) {
             s.noteCharacterOption();
             s.options.useAll = true;
         }},
    {.name = "each-class",
     .help = "every chosen class at least once in every password",
     .apply =
         [](OptionSetting& s) {
             s.noteCharacterOption();
             s.options.policy.eachClass = true;
         }},
    {.name = "min-upper",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "at least N capitals, 0 to 99; above 0 it chooses the class, as --upper does",
     .apply = [](OptionSetting& s) { setMinimum(s, CharClass::Upper); }},
    {.name = "min-lower",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "at least N small letters; likewise",
     .apply = [](OptionSetting& s) { setMinimum(s, CharClass::Lower); }},
    {.name = "min-digits",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "at least N digits; likewise",
     .apply = [](OptionSetting& s) { setMinimum(s, CharClass::Numeric); }},
    {.name = "min-symbols",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "at least N symbols; likewise",
     .apply = [](OptionSetting& s) { setMinimum(s, CharClass::Symbols); }},
    {.name = "min-extended",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "at least N codes of 128 to 254; likewise",
     .apply = [](OptionSetting& s) { setMinimum(s, CharClass::Extended); }},
    {.name = "no-lookalikes",
     .help = "leave out the characters people mix up: 0 1 2 5 6 8 B D G I O Q S Z l o ! ' \" , "
             ". : ; and the 8-bit codes that look like a space, a hyphen or an ASCII mark; "
             "worth giving for passwords read off --slips",
     .apply = [](OptionSetting& s) { leaveOutLookalikes(s.options.policy.permitted); }},
    {.name = "exclude",
     .kind = ValueKind::Text,
     .valueName = "CHARS",
     .help = "leave out each character of CHARS (text in the locale's UTF-8; € stands for "
             "code 128, as the window shows it)",
     .apply = leaveOut},
    {.name = "typeable",
     .kind = ValueKind::Layouts,
     .valueName = "LAYOUTS",
     .help = "only the characters that every listed keyboard layout types on the same keys "
             "with the same Shift state; for a boot prompt or console that may read the "
             "keyboard as another layout. XKB names: us,de or us,de(nodeadkeys),fr",
     .apply = [](OptionSetting& s) { s.options.typeable = std::string(s.value); }},
    {.name = "max-repeat",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "no character more than N times in a row, 1 to 99",
     .apply =
         [](OptionSetting& s) {
             s.noteCharacterOption();
             s.wholeNumber(1, 99, s.options.policy.shape.maxRepeat);
         }},
    {.name = "no-sequence",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "no N or more characters in a row whose codes rise or fall by one, such as abc, "
             "321 or 9:; (3 to 99)",
     .apply =
         [](OptionSetting& s) {
             s.noteCharacterOption();
             s.wholeNumber(3, 99, s.options.policy.shape.noSequence);
         }},
    {.name = "first",
     .kind = ValueKind::Choice,
     .valueName = "CLASSES",
     .choices = "upper lower digits symbols extended",
     .help = "the first character from these classes (upper,lower,digits,symbols,extended, "
             "separated by commas), among the characters the other options allow",
     .apply = [](OptionSetting& s) { setEndClasses(s, s.options.policy.shape.firstClasses); }},
    {.name = "last",
     .kind = ValueKind::Choice,
     .valueName = "CLASSES",
     .choices = "upper lower digits symbols extended",
     .help = "the last character from these classes; likewise",
     .apply = [](OptionSetting& s) { setEndClasses(s, s.options.policy.shape.lastClasses); }},
    {.name = "bits",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "the length, or a passphrase's number of words, is the fewest that gives at "
             "least N bits (N may have a fraction) under every other option; not with "
             "--length or --words",
     .apply = setBits},
    {.name = "passphrase",
     .help = "make passphrases: words drawn from a word list and joined by the separator, 6 "
             "unless --words or --bits says; --typeable, --exclude and --no-lookalikes drop the "
             "words they do not allow",
     .apply = [](OptionSetting& s) { s.options.passphrase = true; }},
    {.name = "words",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "words in each passphrase, 1 to 20 (default 6); not with --bits",
     .apply =
         [](OptionSetting& s) {
             int words = 0;
             if (s.wholeNumber(1, 20, words))
                 s.options.words = words;
             s.options.passphrase = true;
         }},
    {.name = "wordlist",
     .kind = ValueKind::File,
     .valueName = "FILE",
     .help = "passphrases from the words of FILE, one a line (UTF-8) or after a dice number "
             "and a tab, blank lines and repeats dropped; by default the EFF large list of 7776 "
             "words; - is standard input",
     .apply =
         [](OptionSetting& s) {
             s.fileName(s.options.wordlistPath);
             s.options.passphrase = true;
         }},
    {.name = "separator",
     .kind = ValueKind::Text,
     .valueName = "TEXT",
     .help = "what joins the words of a passphrase (default -, or a space where the filters "
             "leave - out); words holding it, or ending in its first characters, are dropped",
     .apply = setSeparator},
    {.name = "capitalize",
     .help = "each word of a passphrase begins with a capital; it adds no bits",
     .apply =
         [](OptionSetting& s) {
             s.options.capitalize = true;
             s.options.passphrase = true;
         }},
    {.name = "seed",
     .kind = ValueKind::Text,
     .valueName = "TEXT",
     .help = "Seed mode: TEXT is a number, read as the window's seed field reads it; the same "
             "seed and options give the window's batch",
     .apply =
         [](OptionSetting& s) {
             if (fieldCharacters(s.value) > kMaxSeedCharacters)
                 s.fail("holds at most 80 characters, as the window's seed field does", false);
             // The field keeps the number a text starts with, to a double's
             // precision: two seeds told apart only past that would give one
             // batch, and a word would give the batch of 0.
             if (!readsAsWritten(s.value))
                 s.fail("'" + std::string(s.value) + "' would be read as the number " +
                            textForm(readNumber(s.value)) +
                            ", as the window's seed field reads it: give a number that is "
                            "read as written (15 significant digits or fewer always are)",
                        false);
             s.options.seed = std::string(s.value);
         }},
    {.name = "output",
     .letter = 'o',
     .kind = ValueKind::File,
     .valueName = "FILE",
     .help = "write FILE as the window's Save does: the whole file at once or not at all; a "
             "new file is readable by you only; - is standard output",
     .apply =
         [](OptionSetting& s) {
             if (s.fileName(s.options.outputPath) && s.options.outputPath == "-")
                 s.options.outputPath.clear();
         }},
    {.name = "format",
     .kind = ValueKind::Choice,
     .valueName = "FORMAT",
     .choices = "plain csv json chpasswd cloud-init htpasswd postgres ldif", // as in Format
     .help = "plain (default), csv, json, chpasswd, cloud-init (user-data with --names "
             "and --hash), htpasswd (Apache's and nginx's name:HASH lines with --names; "
             "bcrypt unless --hash says), postgres (a psql script of roles and their "
             "verifiers, with --names and --people or --slips) or ldif (ldapmodify's records "
             "of the users' new userPassword hashes, with --names and --ldap-base)",
     .apply =
         [](OptionSetting& s) {
             if (const auto chosen = s.choice())
                 s.options.format = static_cast<Format>(*chosen);
         }},
    {.name = "ldap-base",
     .kind = ValueKind::Text,
     .valueName = "DN",
     .help = "--format ldif: the DN the users' entries are under, each uid=NAME,DN",
     .apply =
         [](OptionSetting& s) {
             if (const std::string fault = ldapDnFault(s.value); !fault.empty())
                 s.fail("'" + std::string(s.value) + "' is not a DN: " + fault, false);
             s.options.ldapBase = std::string(s.value);
         }},
    {.name = "names",
     .kind = ValueKind::File,
     .valueName = "FILE",
     .help = "one name a line; each password is paired with a name, in order, and the count "
             "is the number of names; - is standard input",
     .apply = [](OptionSetting& s) { s.fileName(s.options.namesPath); }},
    {.name = "slips",
     .kind = ValueKind::File,
     .valueName = "FILE",
     .help = "also write FILE, a PDF of slips to hand out, one for each password in batch "
             "order: the title, the name, the password (a passphrase broken only between "
             "words), its QR code and the note; written as the output is, and put in place "
             "with it",
     .apply =
         [](OptionSetting& s) {
             if (s.fileName(s.options.slipsPath) && s.options.slipsPath == "-")
                 s.fail("wants a file: a PDF is not written to standard output", false);
         }},
    {.name = "paper",
     .kind = ValueKind::Choice,
     .valueName = "PAPER",
     .choices = "a4 letter",
     .help = "the slips' paper, a4 or letter; by default the system's (paperconf), and a4 "
             "where none is set",
     .apply =
         [](OptionSetting& s) {
             if (s.choice())
                 s.options.paper = std::string(s.value);
         }},
    {.name = "slip-note",
     .kind = ValueKind::Text,
     .valueName = "TEXT",
     .help = "a line printed on every slip, {name} replaced by the slip's name, such as "
             "'Change it at first login: ssh {name}@host'",
     .apply = [](OptionSetting& s) { s.options.slipNote = std::string(s.value); }},
    {.name = "slip-title",
     .kind = ValueKind::Text,
     .valueName = "TEXT",
     .help = "a title across the top of every slip, {name} replaced as in the note, such as "
             "the school's or the company's name, or 'Your account'",
     .apply = [](OptionSetting& s) { s.options.slipTitle = std::string(s.value); }},
    {.name = "hash",
     .kind = ValueKind::Choice,
     .valueName = "METHOD",
     .choices = "default yescrypt sha512crypt sha256crypt bcrypt argon2id scram-sha-256",
     .help = "write crypt(3) hashes instead of the passwords: default (what the system "
             "prefers), yescrypt, sha512crypt, sha256crypt or bcrypt; or argon2id, the PHC "
             "string applications check; or scram-sha-256, PostgreSQL's verifiers (printable "
             "ASCII passwords only); csv and json get both; the passwords are hashed and "
             "written as UTF-8, what a login receives",
     .apply =
         [](OptionSetting& s) {
             if (s.choice())
                 s.options.hash = std::string(s.value);
         }},
    {.name = "hash-cost",
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "the hash method's cost: yescrypt 1 to 11, the sha-crypts' rounds 1000 to "
             "999999999, bcrypt 4 to 31, argon2id's passes 1 to 4294967295, scram-sha-256's "
             "iterations 1 to 999999999 (default: yescrypt 5, sha-crypts 5000, bcrypt 12, "
             "argon2id 2, scram-sha-256 4096 as PostgreSQL's)",
     .apply =
         [](OptionSetting& s) {
             // The method's own range is checked once the method is known.
             if (!readExactly(s.value, s.options.hashCost) || s.options.hashCost < 1)
                 s.fail("wants a whole number, 1 or more");
         }},
    {.name = "hash-memory",
     .kind = ValueKind::Text,
     .valueName = "MIB",
     .help = "argon2id's memory for each hash in MiB, 1 to 4194303 (default 64); the jobs "
             "are as many as fit in the memory available",
     .apply =
         [](OptionSetting& s) {
             if (!readExactly(s.value, s.options.hashMemory) || s.options.hashMemory < 1)
                 s.fail("wants a whole number of MiB, 1 or more");
         }},
    {.name = "people",
     .kind = ValueKind::File,
     .valueName = "FILE",
     .help = "with --hash, also write the passwords to FILE as name,password CSV, for the "
             "people who will type them; both files are replaced or neither; - is standard "
             "output",
     .apply =
         [](OptionSetting& s) {
             if (s.fileName(s.options.peoplePath) && s.options.peoplePath == "-")
                 s.options.peoplePath = "/dev/stdout";
         }},
    {.name = "expire",
     .help = "every account must change its password at first login (cloud-init's chpasswd "
             "expire); chpasswd lines cannot say it: see the chage -d 0 loop in PROVISIONING "
             "of the manual",
     .apply = [](OptionSetting& s) { s.options.expire = true; }},
    {.name = "people-json",
     .help = "the people's file as json, the objects of --format json, rather than csv",
     .apply = [](OptionSetting& s) { s.options.peopleJson = true; }},
    {.name = "jobs",
     .letter = 'j',
     .kind = ValueKind::Text,
     .valueName = "N",
     .help = "hash on N cores, 1 to 1024 (default every online core; fewer where "
             "the memory available holds fewer)",
     .apply = [](OptionSetting& s) { s.wholeNumber(1, 1024, s.options.jobs); }},
    {.name = "eol",
     .kind = ValueKind::Choice,
     .valueName = "EOL",
     .choices = "lf crlf",
     .help = "lf (default) or crlf, as the window's Save ends its lines",
     .apply =
         [](OptionSetting& s) {
             if (const auto chosen = s.choice())
                 s.eolCrlf = *chosen == 1;
         }},
    {.name = "utf8",
     .help = "codes 128 to 254 written as the UTF-8 of their Windows-1252 characters (json, "
             "--hash, chpasswd and cloud-init always do this: a login receives UTF-8)",
     .apply = [](OptionSetting& s) { s.options.utf8 = true; }},
    {.name = "entropy",
     .help = "tell on standard error how many bits each password holds",
     .apply = [](OptionSetting& s) { s.options.entropy = true; }},
    {.name = "help",
     .letter = 'h',
     .help = "show this text",
     .apply = [](OptionSetting& s) { s.options.help = true; }},
    {.name = "version",
     .help = "show the version",
     .apply = [](OptionSetting& s) { s.options.version = true; }},
};

// getopt_long hands back a long option as this plus its row, and a short one
// as its letter, so a message can name the option as it was given.
constexpr int kLongOption = 256;

const OptionRow* rowWithLetter(int letter) {
    for (const OptionRow& row : kOptions)
        if (row.letter != 0 && row.letter == letter)
            return &row;
    return nullptr;
}

// The option `c` stands for, as getopt_long returns it or leaves it in optopt.
std::pair<const OptionRow*, std::string> optionFor(int c) {
    if (c >= kLongOption && c < kLongOption + static_cast<int>(std::size(kOptions))) {
        const OptionRow& row = kOptions[c - kLongOption];
        return {&row, std::string("--") + row.name};
    }
    return {rowWithLetter(c), std::string("-") + static_cast<char>(c)};
}

// "a", "a or b", "a, b or c".
std::string oneOf(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ").append(words[i]);
    return text;
}

std::string notAnOption(std::string_view argument) {
    return std::string(argument) + " is not an option (see keswold-cli --help)";
}

// An argument in single quotes.
std::string quoted(std::string_view argument) {
    return "'" + std::string(argument) + "'";
}

// The message for a long option getopt_long did not take: unknown, or a
// prefix of more than one.
std::string unknownLong(std::string_view argument) {
    const std::string_view given = argument.substr(0, argument.find('='));
    if (given.size() <= 2) // "--=value"
        return notAnOption(quoted(argument));
    std::vector<std::string> matches;
    for (const OptionRow& row : kOptions)
        if (const std::string name = std::string("--") + row.name; name.starts_with(given))
            matches.push_back(name);
    if (matches.size() < 2)
        return notAnOption(given);
    return std::string(given) + " is ambiguous (" + oneOf(matches) + ")";
}

std::string stray(std::string_view argument) {
    return quoted(argument) + " is not an option (keswold-cli takes options only)";
}

// After "--" nothing is an option, so a word there is an argument.
std::string afterOptions(std::string_view argument) {
    return quoted(argument) +
           " comes after --, so it is an argument, and keswold-cli takes none (options only)";
}

// Which codes the option `name` cleared, if any, for a warning about what the
// filters leave.
void noteLeftOut(CliOptions& options, const char* name, const AllowedCodes& before) {
    CliOptions::LeftOut left{.option = std::string("--") + name};
    bool any = false;
    for (std::size_t code = 0; code < before.size(); ++code) {
        left.codes[code] = before[code] && !options.policy.permitted[code];
        any |= left.codes[code];
    }
    if (any)
        options.leftOut.push_back(std::move(left));
}

// --format postgres: roles and their verifiers, never plain passwords, which
// the server may write to its log with the statement. A SCRAM verifier is
// PostgreSQL's alone: no account takes it.
void checkPostgres(OptionSetting& s) {
    CliOptions& options = s.options;
    s.shown = "--hash scram-sha-256";
    if (options.hash == "scram-sha-256" &&
        (options.format == Format::Chpasswd || options.format == Format::CloudInit))
        s.fail("is PostgreSQL's verifier, which no account's password takes: choose a crypt(3) "
               "method",
               false);
    if (options.format != Format::Postgres)
        return;
    s.shown = "--format postgres";
    if (options.namesPath.empty())
        s.fail("needs --names: each role is named", false);
    else if (options.hash && *options.hash != "scram-sha-256")
        s.fail("takes --hash scram-sha-256 only (its default): PostgreSQL logs in with no other "
               "of these methods",
               false);
    else if (s.eolCrlf.value_or(false))
        s.fail("cannot go with --eol crlf: psql would keep each CR in its commands' values", false);
    options.hash = "scram-sha-256";
}

// --format ldif: crypt(3) or argon2id hashes, which a directory checks, for
// the entries uid=NAME under --ldap-base; the system's preferred crypt
// method unless --hash chooses.
void checkLdif(OptionSetting& s) {
    CliOptions& options = s.options;
    s.shown = "--ldap-base";
    if (!options.ldapBase.empty() && options.format != Format::Ldif)
        s.fail("goes with --format ldif", false);
    if (options.format != Format::Ldif)
        return;
    s.shown = "--format ldif";
    if (options.namesPath.empty())
        s.fail("needs --names: each entry is uid=NAME under --ldap-base", false);
    else if (options.ldapBase.empty())
        s.fail("needs --ldap-base DN: the entries are uid=NAME,DN", false);
    else if (options.hash == "scram-sha-256")
        s.fail("cannot take --hash scram-sha-256, PostgreSQL's verifier: a directory checks "
               "crypt(3) hashes and argon2id",
               false);
    if (!options.hash)
        options.hash = "default";
}

// The options of hashing, as a whole: cloud-init wants names and hashes, and
// a run that writes hashes only must keep the passwords somewhere.
void checkHashing(OptionSetting& s) {
    const CliOptions& options = s.options;
    // Only csv and json can hold the passwords beside their hashes.
    const bool hashOnly = options.format != Format::Csv && options.format != Format::Json;
    s.shown = "--format cloud-init";
    if (options.format == Format::CloudInit && options.namesPath.empty())
        s.fail("needs --names: each user is named", false);
    else if (options.format == Format::CloudInit && !options.hash)
        s.fail("needs --hash: user-data holds hashes, never passwords", false);
    else if (options.format == Format::CloudInit && s.eolCrlf.value_or(false))
        s.fail("cannot go with --eol crlf", false);
    s.shown = "--format htpasswd";
    if (options.format == Format::Htpasswd && options.namesPath.empty())
        s.fail("needs --names: each line is name:HASH", false);
    else if (options.format == Format::Htpasswd && !htpasswdTakesMethod(*options.hash))
        s.fail("cannot take --hash " + *options.hash +
                   ": Apache and nginx check bcrypt, sha256crypt, sha512crypt and yescrypt",
               false);
    s.shown = "--hash argon2id";
    if (options.hash == "argon2id" &&
        (options.format == Format::Chpasswd || options.format == Format::CloudInit))
        s.fail("cannot go with --format chpasswd or cloud-init: the system's crypt(3), which "
               "checks the accounts' passwords, does not know argon2id",
               false);
    s.shown = "--hash-cost";
    if (options.hashCost != 0 && !options.hash)
        s.fail("needs --hash", false);
    s.shown = "--hash-memory";
    if (options.hashMemory != 0 && options.hash != "argon2id")
        s.fail("goes with --hash argon2id, the only method whose memory it sets", false);
    // htpasswd and ldif hash without --hash too.
    s.shown = options.format == Format::Htpasswd ? "--format htpasswd"
              : options.format == Format::Ldif   ? "--format ldif"
                                                 : "--hash";
    if (options.hash && options.useAll)
        s.fail("cannot go with --all: crypt(3) reads a password only up to a NUL", false);
    else if (options.hash && hashOnly && options.peoplePath.empty() && options.slipsPath.empty())
        s.fail("writes the hashes only, and the passwords would be lost: keep them with "
               "--people FILE (--people /dev/null if nobody needs them) or --slips FILE, or "
               "use --format csv or json",
               false);
    s.shown = "--expire";
    if (options.expire && options.format == Format::Chpasswd)
        s.fail("cannot go with --format chpasswd, whose lines cannot say it: after chpasswd, "
               "expire the accounts with the chage -d 0 loop in man keswold-cli (PROVISIONING)",
               false);
    else if (options.expire && options.format != Format::CloudInit)
        s.fail("goes with --format cloud-init, whose user-data can say it; for other accounts "
               "see the chage -d 0 loop in man keswold-cli (PROVISIONING)",
               false);
    s.shown = "--people";
    if (!options.peoplePath.empty() && !options.hash)
        s.fail("goes with --hash: without it the output holds the passwords", false);
    // /dev/null twice discards both: nothing is overwritten.
    else if (!options.peoplePath.empty() && options.peoplePath != "/dev/null" &&
             options.peoplePath ==
                 (options.outputPath.empty() ? "/dev/stdout" : options.outputPath))
        s.fail("names the output file: the two would overwrite each other", false);
}

} // namespace

std::span<const OptionRow> optionTable() {
    return kOptions;
}

std::vector<std::string> choicesOf(const OptionRow& row) {
    std::vector<std::string> words;
    const std::string_view list = row.choices;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(' ', start), list.size());
        words.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool OptionSetting::wholeNumber(int least, int most, int& into) {
    int number = 0;
    if (!readExactly(value, number) || number < least || number > most) {
        fail("wants a whole number from " + std::to_string(least) + " to " + std::to_string(most));
        return false;
    }
    into = number;
    return true;
}

std::optional<int> OptionSetting::choice() {
    const std::vector<std::string> words = choicesOf(*row);
    for (std::size_t place = 0; place < words.size(); ++place)
        if (words[place] == value)
            return static_cast<int>(place);
    fail("wants " + oneOf(words));
    return std::nullopt;
}

bool OptionSetting::fileName(std::string& into) {
    if (value.empty()) {
        fail("wants a file name", false);
        return false;
    }
    into = value;
    return true;
}

void OptionSetting::fail(std::string_view what, bool quoteValue) {
    if (!error.empty())
        return;
    error.append(shown).append(" ").append(what);
    if (quoteValue)
        error.append(", not '").append(value).append("'");
}

void OptionSetting::noteCharacterOption() {
    if (characterOption.empty())
        characterOption = shown;
}

void OptionSetting::chooseClass(bool& flag) {
    noteCharacterOption();
    if (!classChosen_)
        options.classes = {};
    classChosen_ = true;
    flag = true;
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    std::vector<option> longOptions;
    // Non-options come back in order as 1 ("-"), and a missing value as ':'
    // rather than a message of getopt's own (":").
    std::string shortOptions = "-:";
    for (const OptionRow& row : kOptions) {
        const int has = row.kind == ValueKind::None ? no_argument : required_argument;
        longOptions.push_back(
            {row.name, has, nullptr, kLongOption + static_cast<int>(&row - kOptions)});
        if (row.letter != 0) {
            shortOptions += row.letter;
            if (has == required_argument)
                shortOptions += ':';
        }
    }
    longOptions.push_back({});

    // getopt_long wants the program's name first, and may reorder the list.
    std::vector<char*> args{const_cast<char*>("keswold-cli")};
    for (int i = 0; i < argc; ++i)
        args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    const int count = static_cast<int>(args.size()) - 1;

    OptionSetting s;
    s.options.classes = {.upper = true, .lower = true};
    optind = 0; // a fresh start, also when called again
    opterr = 0;
    int c = 0;
    // A short option's argument stays at optind until its last letter is read.
    for (int before = optind;
         s.error.empty() && (c = getopt_long(count, args.data(), shortOptions.c_str(),
                                             longOptions.data(), nullptr)) != -1;
         before = optind) {
        if (c == 1) {
            s.error = stray(optarg);
        } else if (c == ':') {
            s.error = optionFor(optopt).second + " needs a value";
        } else if (c == '?' && optopt >= kLongOption) {
            s.error = optionFor(optopt).second + " takes no value";
        } else if (c == '?' && optopt > ' ' && optopt < 127) {
            s.error = notAnOption(optionFor(optopt).second);
        } else if (c == '?' && optopt != 0) { // not a letter: name the whole argument
            s.error = notAnOption(quoted(args[std::max(before, 1)]));
        } else if (c == '?') {
            s.error = unknownLong(args[optind - 1]);
        } else {
            auto [row, shown] = optionFor(c);
            s.row = row;
            s.shown = std::move(shown);
            s.value = optarg ? std::string_view(optarg) : std::string_view();
            const AllowedCodes before = s.options.policy.permitted;
            row->apply(s);
            noteLeftOut(s.options, row->name, before);
        }
    }
    if (s.error.empty() && optind < count) // after "--"
        s.error = afterOptions(args[optind]);

    CliOptions& options = s.options;
    if (s.error.empty() && options.passphrase && !s.characterOption.empty()) {
        s.shown = s.characterOption;
        s.fail("cannot go with a passphrase, which draws whole words, not characters", false);
    }
    if (s.error.empty() && options.bits && options.words) {
        s.shown = "--bits";
        s.fail("cannot go with --words: it chooses the number of words", false);
    }
    if (s.error.empty() && options.bits && options.lengthGiven) {
        s.shown = "--bits";
        s.fail("cannot go with --length: it chooses the length", false);
    }
    if (s.error.empty() && options.format == Format::Chpasswd) {
        s.shown = "--format chpasswd";
        if (options.namesPath.empty())
            s.fail("needs --names: each line is name:password", false);
        else if (options.useAll)
            s.fail("cannot go with --all: a password holding CR, LF or NUL would break its line",
                   false);
        else if (s.eolCrlf.value_or(false))
            s.fail("cannot go with --eol crlf: chpasswd would keep each CR as part of the "
                   "password",
                   false);
    }
    if (s.error.empty() && options.slipsPath.empty() &&
        (!options.paper.empty() || !options.slipNote.empty() || !options.slipTitle.empty())) {
        s.shown = !options.paper.empty()      ? "--paper"
                  : !options.slipNote.empty() ? "--slip-note"
                                              : "--slip-title";
        s.fail("needs --slips: it is about the slips", false);
    }
    for (const auto& [text, option] : {std::pair{&options.slipNote, "--slip-note"},
                                       std::pair{&options.slipTitle, "--slip-title"}})
        if (s.error.empty() && !options.slipsPath.empty() && options.namesPath.empty() &&
            text->find("{name}") != std::string::npos) {
            s.shown = option;
            s.fail("names the slip's {name}, which needs --names", false);
        }
    if (s.error.empty() && options.peopleJson && options.peoplePath.empty()) {
        s.shown = "--people-json";
        s.fail("needs --people: it is about the people's file", false);
    }
    // htpasswd lines always hold hashes: bcrypt, as Apache's own htpasswd
    // makes them, unless --hash chooses.
    if (options.format == Format::Htpasswd && !options.hash)
        options.hash = "bcrypt";
    if (s.error.empty())
        checkPostgres(s);
    if (s.error.empty())
        checkLdif(s);
    if (s.error.empty())
        checkHashing(s);
    // A text file here ends its lines with LF, wherever it goes; CR LF only
    // when asked, for the window's file or another system's tools.
    options.crlf = s.eolCrlf.value_or(false);
    return {options, s.error};
}

} // namespace keswold::cli
