#include "cli/cli_options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace keswold::cli {
namespace {

enum class Id {
    Count,
    Length,
    Upper,
    Lower,
    Digits,
    Symbols,
    Extended,
    All,
    Seed,
    Output,
    Format,
    Names,
    Eol,
    Utf8,
    Entropy,
    Help,
    Version
};

struct OptionSpec {
    const char* name; // long name, without "--"
    char letter;      // short name, or 0
    bool takesValue;
    Id id;
};

constexpr OptionSpec kOptions[] = {
    {"count", 'n', true, Id::Count},
    {"length", 'l', true, Id::Length},
    {"upper", 0, false, Id::Upper},
    {"lower", 0, false, Id::Lower},
    {"digits", 0, false, Id::Digits},
    {"symbols", 0, false, Id::Symbols},
    {"extended", 0, false, Id::Extended},
    {"all", 0, false, Id::All},
    {"seed", 0, true, Id::Seed},
    {"output", 'o', true, Id::Output},
    {"format", 0, true, Id::Format},
    {"names", 0, true, Id::Names},
    {"eol", 0, true, Id::Eol},
    {"utf8", 0, false, Id::Utf8},
    {"entropy", 0, false, Id::Entropy},
    {"help", 'h', false, Id::Help},
    {"version", 0, false, Id::Version},
};

// The window's seed field holds at most this many characters; a longer seed
// could not be typed there, so it could never give the window's batch.
constexpr std::size_t kMaxSeedCharacters = 80;

const OptionSpec* findLong(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

const OptionSpec* findShort(char letter) {
    for (const OptionSpec& spec : kOptions)
        if (spec.letter != 0 && spec.letter == letter)
            return &spec;
    return nullptr;
}

bool readWhole(std::string_view text, int least, int most, int& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= least &&
           value <= most;
}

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

class Parser {
  public:
    std::string error;
    CliOptions options;
    bool anyClass = false;
    std::optional<bool> eolCrlf;

    void apply(const OptionSpec& spec, std::string_view shown, std::string_view value) {
        switch (spec.id) {
        case Id::Count:
            if (!readWhole(value, 1, 32767, options.count))
                fail(shown, "wants a whole number from 1 to 32767", value);
            options.countGiven = true;
            break;
        case Id::Length:
            if (!readWhole(value, 1, 99, options.length))
                fail(shown, "wants a whole number from 1 to 99", value);
            break;
        case Id::Upper:
            choose(options.classes.upper);
            break;
        case Id::Lower:
            choose(options.classes.lower);
            break;
        case Id::Digits:
            choose(options.classes.numeric);
            break;
        case Id::Symbols:
            choose(options.classes.symbols);
            break;
        case Id::Extended:
            choose(options.classes.extended);
            break;
        case Id::All:
            options.useAll = true;
            break;
        case Id::Seed:
            if (fieldCharacters(value) > kMaxSeedCharacters)
                fail(shown, "holds at most 80 characters, as the window's seed field does");
            options.seed = std::string(value);
            break;
        case Id::Output:
            if (value.empty())
                fail(shown, "wants a file name");
            options.outputPath = value;
            break;
        case Id::Format:
            if (value == "plain")
                options.format = Format::Plain;
            else if (value == "csv")
                options.format = Format::Csv;
            else if (value == "json")
                options.format = Format::Json;
            else if (value == "chpasswd")
                options.format = Format::Chpasswd;
            else
                fail(shown, "wants plain, csv, json or chpasswd", value);
            break;
        case Id::Names:
            if (value.empty())
                fail(shown, "wants a file name");
            options.namesPath = value;
            break;
        case Id::Eol:
            if (value == "lf")
                eolCrlf = false;
            else if (value == "crlf")
                eolCrlf = true;
            else
                fail(shown, "wants lf or crlf", value);
            break;
        case Id::Utf8:
            options.utf8 = true;
            break;
        case Id::Entropy:
            options.entropy = true;
            break;
        case Id::Help:
            options.help = true;
            break;
        case Id::Version:
            options.version = true;
            break;
        }
    }

    // The first fault is the one told; `value` is quoted when given.
    void fail(std::string_view option, std::string_view what,
              std::optional<std::string_view> value = std::nullopt) {
        if (!error.empty())
            return;
        error.append(option).append(" ").append(what);
        if (value)
            error.append(", not '").append(*value).append("'");
    }

    // The classes default to upper and lower, as the window starts; the first
    // class option replaces that default.
    void choose(bool& flag) {
        if (!anyClass)
            options.classes = {};
        anyClass = true;
        flag = true;
    }
};

} // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    Parser parser;
    parser.options.classes = {.upper = true, .lower = true};
    for (int i = 0; i < argc && parser.error.empty(); ++i) {
        const std::string_view arg = argv[i];
        const OptionSpec* spec = nullptr;
        std::string_view shown;
        std::optional<std::string_view> value;
        if (arg.starts_with("--") && arg.size() > 2) {
            const std::size_t equals = arg.find('=');
            shown = arg.substr(0, equals);
            spec = findLong(shown.substr(2));
            if (equals != std::string_view::npos)
                value = arg.substr(equals + 1);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
            shown = arg.substr(0, 2);
            spec = findShort(arg[1]);
            if (arg.size() > 2) {
                if (spec && !spec->takesValue) {
                    parser.fail(arg, "is not an option (give each short option on its own)");
                    break;
                }
                value = arg.substr(2);
            }
        } else {
            std::string quoted(1, '\'');
            quoted.append(arg).append(1, '\'');
            parser.fail(quoted, "is not an option (keswold-cli takes options only)");
            break;
        }
        if (!spec) {
            parser.fail(shown, "is not an option (see keswold-cli --help)");
            break;
        }
        if (spec->takesValue && !value) {
            if (i + 1 >= argc) {
                parser.fail(shown, "needs a value");
                break;
            }
            value = argv[++i];
        } else if (!spec->takesValue && value) {
            parser.fail(shown, "takes no value");
            break;
        }
        parser.apply(*spec, shown, value.value_or(std::string_view{}));
    }

    CliOptions& options = parser.options;
    if (parser.error.empty() && options.format == Format::Chpasswd) {
        if (options.namesPath.empty())
            parser.fail("--format chpasswd", "needs --names: each line is name:password");
        else if (options.useAll)
            parser.fail("--format chpasswd",
                        "cannot go with --all: a password holding CR, LF or NUL would break "
                        "its line");
        else if (parser.eolCrlf.value_or(false))
            parser.fail("--format chpasswd",
                        "cannot go with --eol crlf: chpasswd would keep each CR as part of the "
                        "password");
    }
    // Files are for other systems' tools too, so they get CR LF; a terminal or
    // a pipe gets the usual LF. chpasswd reads LF lines only.
    options.crlf =
        parser.eolCrlf.value_or(!options.outputPath.empty() && options.format != Format::Chpasswd);
    return {options, parser.error};
}

const char* helpText() {
    return R"(Usage: keswold-cli [options]
Makes a batch of random passwords, as the Keswold window does, and writes it to
standard output or a file.

  -n, --count N       passwords to make, 1 to 32767 (default 10)
  -l, --length N      characters in each, 1 to 99 (default 10)
      --upper --lower --digits --symbols --extended
                      the classes, any combination (default: upper and lower)
      --all           every code 0 to 254, as "Use All"
      --seed TEXT     Seed mode: TEXT is read as the window's seed field reads
                      it; the same seed and options give the window's batch
  -o, --output FILE   write FILE as the window's Save does: the whole file at
                      once or not at all; a new file is readable by you only
      --format F      plain (default), csv, json or chpasswd
      --names FILE    one name a line; each password is paired with a name,
                      in order, and the count is the number of names
      --eol E         lf or crlf (default: crlf with --output, lf on standard
                      output; chpasswd always lf)
      --utf8          codes 128 to 254 written as the UTF-8 of their
                      Windows-1252 characters (json always does this)
      --entropy       tell on standard error how many bits each password holds
  -h, --help          show this text
      --version       show the version

Exit status: 0 done, 1 a file could not be read or written, 2 a usage error.
)";
}

} // namespace keswold::cli
