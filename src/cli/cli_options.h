// SPDX-License-Identifier: GPL-3.0-or-later

// The command line of keswold-cli: one table of options, read by getopt_long
// and written out as --help and the shells' completions, and what each sets.
#pragma once

#include "generator/char_classes.h"
#include "generator/policy.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace keswold::cli {

enum class Format { Plain, Csv, Json, Chpasswd, CloudInit, Htpasswd, Postgres, Ldif };

// Everything the options ask for. A new option is a field here and a row in
// the table of cli_options.cpp.
struct CliOptions {
    int count = 10;
    bool countGiven = false;
    int length = 10;
    ClassChoice classes; // upper and lower unless a class option is given
    bool useAll = false;
    bool lengthGiven = false;
    Policy policy;              // minimums, every class, codes left out
    std::optional<double> bits; // the length is the shortest giving this many
    // Keyboard layouts that must all type the passwords alike (--typeable).
    std::optional<std::string> typeable;
    // The options that left codes out (--exclude, --no-lookalikes; later
    // --typeable), in the order given, each with the codes it cleared.
    struct LeftOut {
        std::string option;
        AllowedCodes codes{};
    };
    std::vector<LeftOut> leftOut;
    std::optional<std::string> seed;
    std::string outputPath; // empty: standard output
    Format format = Format::Plain;
    std::string namesPath; // empty: no names; "-": standard input
    std::string ldapBase;  // --format ldif: the DN the users' entries are under
    std::string slipsPath; // the slips PDF; empty: none
    std::string paper;     // the slips' paper: "a4", "letter", or empty for the system's
    std::string slipNote;  // printed on every slip; "{name}" stands for the name
    std::string slipTitle; // across the top of every slip; "{name}" likewise
    bool crlf = false;     // --eol crlf
    bool utf8 = false;
    bool entropy = false;
    // crypt(3) hashes: the method's name as given ("default" included), its
    // cost (0: the library's default), the people's file, and the jobs (0:
    // every online core).
    std::optional<std::string> hash;
    unsigned long hashCost = 0;
    unsigned long long hashMemory = 0; // argon2id's MiB; 0: its default
    std::string peoplePath;            // empty: none
    bool peopleJson = false;
    int jobs = 0;
    bool expire = false; // every account changes its password at first login
    // Passphrases: words from a list rather than characters.
    bool passphrase = false;
    std::optional<int> words;     // words in each; by default 6, or as --bits asks
    std::string wordlistPath;     // empty: the shipped list; "-": standard input
    std::string separator = "-";  // Windows-1252 codes
    bool separatorChosen = false; // given with --separator, not the default
    bool capitalize = false;
    bool help = false;
    bool version = false;
};

// What an option's value is: how it is read, and what a shell completes.
enum class ValueKind {
    None,    // a switch
    Text,    // a number or any text: nothing to complete
    File,    // a file name, or "-" for standard input or output
    Choice,  // one of the row's `choices`
    Layouts, // a comma-separated list of the keyboard layouts the system knows
};

class OptionSetting;

struct OptionRow {
    const char* name; // long name, without "--"
    char letter = 0;  // short name, or 0
    ValueKind kind = ValueKind::None;
    const char* valueName = ""; // the value in --help: N, FILE
    const char* choices = "";   // Choice: the words taken, separated by spaces
    // One sentence for --help; completions show its first clause, up to "; ".
    const char* help = "";
    // Checks the value and sets the option; see OptionSetting for the checks.
    void (*apply)(OptionSetting&) = nullptr;
};

// Every option, in the order --help lists them.
std::span<const OptionRow> optionTable();

// The words of a Choice row.
std::vector<std::string> choicesOf(const OptionRow& row);

// What a row's `apply` is handed: the options so far, the option being set
// and its value, and checks that tell a bad value in the program's words.
// The first fault found is the one told.
class OptionSetting {
  public:
    CliOptions options;
    const OptionRow* row = nullptr;
    std::string shown; // as the user gave it: "-n", or "--count" in full
    std::string_view value;
    std::string error;

    // Reads the value as a whole number from `least` to `most` into `into`.
    bool wholeNumber(int least, int most, int& into);
    // The value's place among the row's choices, or nullopt after telling.
    std::optional<int> choice();
    // Takes the value as a file name into `into`; "-" stays "-".
    bool fileName(std::string& into);
    // Tells "<option> <what>", with ", not '<value>'" when `quoteValue`.
    void fail(std::string_view what, bool quoteValue = true);

    // The classes default to upper and lower, as the window starts; the first
    // option that chooses a class replaces that default.
    void chooseClass(bool& flag);
    std::optional<bool> eolCrlf; // --eol as given
    // The first option given that shapes characters (a class, a rule,
    // --length), which a passphrase cannot take.
    std::string characterOption;
    void noteCharacterOption();

  private:
    bool classChosen_ = false;
};

struct ParsedCommandLine {
    CliOptions options;
    std::string error; // one line, naming the option; empty when the line is good
};

// Reads the arguments after the program's name with getopt_long: a long
// option may be shortened to any unambiguous prefix and take its value after
// "=" or as the next argument; short options may be grouped and take their
// value in the same argument (-n5); "--" ends the options.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

} // namespace keswold::cli
