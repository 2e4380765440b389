// The command line of keswold-cli: what each option sets, and the checks that
// need nothing but the command line itself.
#pragma once

#include "generator/char_classes.h"

#include <optional>
#include <string>

namespace keswold::cli {

enum class Format { Plain, Csv, Json, Chpasswd };

struct CliOptions {
    int count = 10;
    bool countGiven = false;
    int length = 10;
    ClassChoice classes; // upper and lower unless a class option is given
    bool useAll = false;
    std::optional<std::string> seed;
    std::string outputPath; // empty: standard output
    Format format = Format::Plain;
    std::string namesPath; // empty: no names
    bool crlf = false;     // resolved from --eol and where the output goes
    bool utf8 = false;
    bool entropy = false;
    bool help = false;
    bool version = false;
};

struct ParsedCommandLine {
    CliOptions options;
    std::string error; // one line, naming the option; empty when the line is good
};

// Reads the arguments after the program's name. Options take their value as
// the next argument or after "=" (--count=5, -n5 for the short ones).
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// The text of --help.
const char* helpText();

} // namespace keswold::cli
