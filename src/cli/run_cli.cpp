// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/run_cli.h"

#include "cli/buffered_output.h"
#include "cli/cli_options.h"
#include "cli/distinct_files.h"
#include "cli/exit_status.h"
#include "cli/filter_warning.h"
#include "cli/formats/htpasswd.h"
#include "cli/formula_names.h"
#include "cli/hash_step.h"
#include "cli/heap_reserve.h"
#include "cli/layout_names.h"
#include "cli/login_form.h"
#include "cli/names_file.h"
#include "cli/output_files.h"
#include "cli/output_format.h"
#include "cli/passphrase_batch.h"
#include "cli/policy_length.h"
#include "cli/slips_output.h"
#include "cli/terminal_guard.h"
#include "cli/usage_text.h"
#include "files/replacing_file.h"
#include "generator/generate.h"
#include "generator/password_space.h"
#include "generator/wipe.h"
#include "keyboard/typeable_codes.h"
#include "words/passphrase.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>

namespace keswold::cli {
namespace {

// Prints one prefixed line on standard error and hands back the status, so callers can write
// `return fail(...)`.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "keswold-cli: %s\n", message.c_str());
    return status;
}

GenerateOptions generateOptions(const CliOptions& options, int count, int length) {
    // Length and count go to the generator as text; with no --seed the seed text is empty and
    // seeding falls back to the timer.
    return {
        .lengthText = std::to_string(length),
        .countText = std::to_string(count),
        .seedText = options.seed.value_or(""),
        .classes = options.classes,
        .useAll = options.useAll,
        .seeding = options.seed ? Seeding::Seed : Seeding::Timer,
        .policy = options.policy,
    };
}

void warnOfSeed(Seeding seeding) {
    // Timer seeding prints nothing.
    if (seeding == Seeding::Seed)
        std::fputs("keswold-cli: warning: a seeded batch is only as secret as its seed: anyone "
                   "who knows or guesses the seed makes the same batch, whatever the figure "
                   "says\n",
                   stderr);
}

// Exact under every option: log2 of the number of passwords they allow.
void tellEntropy(const GenerateOptions& options, const PasswordSpace& space, int count,
                 int length) {
    // The batch figure is the per-password bits times the count: 52.4 bits in each of 10 passwords
    // prints 524. The seed warning follows it.
    const int codes = space.allowedCount();
    const double bits = space.bits(length);
    std::fprintf(stderr,
                 "keswold-cli: %d characters from %d codes: %.1f bits in each password, "
                 "%.0f bits in the batch of %d\n",
                 length, codes, bits, bits * count, count);
    warnOfSeed(options.seeding);
}

constexpr const char* kTerminalRefusal =
    "the batch holds control codes a terminal would act on; to get them, write to a file (-o "
    "FILE) or a pipe, or use --format json";

// A terminal would act on the bytes of a PDF, as on any file that is not text.
constexpr const char* kSlipsNotShown =
    "a PDF is not written to a terminal; give a file to print from";

// Writes the open file through `write`, replacing it whole or leaving it as it
// was; the system's reason on failure, or empty.
template <typename Write> std::string writeFile(ReplacingFile& file, const Write& write) {
    // Each write returns empty or the file's error; the file is committed only when every write
    // succeeded, so a failed write leaves the old file in place.
    std::string failure = write([&](std::string_view bytes) {
        return file.write(bytes.data(), bytes.size()) ? std::string() : file.error();
    });
    if (failure.empty() && !file.commit())
        failure = file.error();
    return failure;
}

// --typeable: what the layouts type alike joins the policy's restrictions.
// A list the system does not know is a usage error; layout data that cannot
// be read, a file error. The status, or kDone.
int leaveOutUntypeable(CliOptions& options) {
    // Without --typeable nothing is changed.
    if (!options.typeable)
        return kDone;
    const keyboard::TypeableCodes typeable = keyboard::typeableCodes(*options.typeable);
    if (!typeable.error.empty())
        return fail(typeable.dataUnreadable ? kFileError : kUsageError,
                    "--typeable '" + *options.typeable + "': " + typeable.error);
    CliOptions::LeftOut left{.option = "--typeable"};
    // Records in left.codes only what --typeable itself takes away (permitted before, not
    // typeable), then narrows permitted. The record must be made before narrowing, or it would
    // hold nothing; endFault later blames options by these records.
    for (std::size_t code = 0; code < typeable.codes.size(); ++code) {
        left.codes[code] = options.policy.permitted[code] && !typeable.codes[code];
        options.policy.permitted[code] = options.policy.permitted[code] && typeable.codes[code];
    }
    options.leftOut.push_back(left);
    return kDone;
}

// Writes the output and, when asked, the people's passwords and the slips:
// every one of them replaced, or none. The status, or kDone.
int writeOutputs(const CliOptions& options, const std::vector<std::string>& passwords,
                 const std::vector<std::string>& names, const std::vector<std::string>& hashes) {
    const OutputStyle style{.format = options.format,
                            .crlf = options.crlf,
                            .utf8 = options.utf8,
                            .expire = options.expire,
                            .ldapBase = options.ldapBase};
    // Formats the whole batch into a buffered output and returns what finish reports, an error
    // text or empty.
    const auto write = [&](const BufferedOutput::Destination& destination) {
        BufferedOutput out(destination);
        formatBatch(passwords, names, style, out, hashes);
        return out.finish();
    };
    // A terminal is known by what the output opens, under whatever name.
    const auto refusedBy = [&](bool terminal, const OutputStyle& shown) {
        return terminal && holdsTerminalControls(passwords, shown);
    };
    // With a single output it is written on its own; with people or slips files too, every file
    // goes through writeTogether.
    if (options.peoplePath.empty() && options.slipsPath.empty()) {
        if (options.outputPath.empty()) {
            // Standard output is checked for a terminal before a byte is written.
            if (refusedBy(isatty(STDOUT_FILENO), style))
                return fail(kUsageError, kTerminalRefusal);
            const std::string failure = write([](std::string_view bytes) {
                const int error = writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
                return error == 0 ? std::string() : std::string(std::strerror(error));
            });
            return failure.empty() ? kDone : fail(kFileError, "standard output: " + failure);
        }
        // The file is opened before the terminal check, so a path that opens a terminal is refused
        // like standard output.
        ReplacingFile file(options.outputPath);
        if (!file.open())
            return fail(kFileError, options.outputPath + ": " + file.error());
        tellLeftOvers(file.leftOvers());
        if (refusedBy(file.isTerminal(), style))
            return fail(kUsageError, kTerminalRefusal);
        const std::string failure = writeFile(file, write);
        return failure.empty() ? kDone : fail(kFileError, options.outputPath + ": " + failure);
    }

    const auto refuse = [&](const OutputStyle& shown) {
        // Each file gets its own check over the style it is written in, copied into the closure.
        return [&refusedBy, shown](const ReplacingFile& file) {
            return refusedBy(file.isTerminal(), shown) ? std::string(kTerminalRefusal)
                                                       : std::string();
        };
    };
    std::vector<OutputFile> files{{options.outputPath, write, refuse(style)}};
    if (!options.peoplePath.empty()) {
        // The people file is CSV or JSON only and carries no expiry or LDAP base.
        const OutputStyle people{.format = options.peopleJson ? Format::Json : Format::Csv,
                                 .crlf = options.crlf,
                                 .utf8 = options.utf8};
        files.push_back({options.peoplePath,
                         [&, people](const BufferedOutput::Destination& destination) {
                             BufferedOutput out(destination);
                             formatBatch(passwords, names, people, out);
                             return out.finish();
                         },
                         refuse(people)});
    }
    // Filled in by the slips writer while writeTogether runs; its status is read only afterwards.
    SlipsOutcome slips;
    if (!options.slipsPath.empty())
        files.push_back({options.slipsPath,
                         [&](const BufferedOutput::Destination& into) {
                             slips = writeSlips(into, options, passwords, names);
                             return slips.error;
                         },
                         [&](const ReplacingFile& file) {
                             return file.isTerminal() ? "--slips " + options.slipsPath +
                                                            " is a terminal: " + kSlipsNotShown
                                                      : std::string();
                         }});
    const WrittenTogether written = writeTogether(files);
    if (slips.status != kDone) // told in its own words
        return fail(slips.status, slips.error);
    return written.status == kDone ? kDone : fail(written.status, written.error);
}

// --typeable is applied first because it narrows the permitted codes the space and every later
// check are built on.
int run(CliOptions options) {
    if (const int status = leaveOutUntypeable(options); status != kDone)
        return status;
    // What is hashed and what the people are handed are the same bytes: what
    // a keyboard on a UTF-8 system sends.
    if (addressesLogin(options))
        options.utf8 = true;
    // The options are checked as a whole before any file is read; the word
    // list is part of them.
    const PasswordSpace space(options.classes, options.useAll, options.policy,
                              options.bits ? PasswordSpace::kMaxLength : options.length);
    ResolvedLength length;
    PassphrasePlan words;
    // Passphrases skip resolveLength, so `length` stays at 0 for them.
    if (options.passphrase) {
        words = planPassphrases(options);
        if (words.status != kDone)
            return fail(words.status, words.error);
        // The words are joined by the separator the restrictions kept, which
        // the slips break lines at too.
        options.separator = words.separator;
    } else if (length = resolveLength(options, space); !length.error.empty()) {
        return fail(kUsageError, length.error);
    }
    if (const std::string fault = untypeableAtLogin(
            options, options.passphrase ? codesOfPassphrases(words.words, words.separator)
                                        : space.allowed());
        !fault.empty())
        return fail(kUsageError, fault);
    // bcrypt reads 72 bytes, counted in the UTF-8 that is hashed; a passphrase
    // is as long as its words make it.
    const std::size_t longest =
        options.passphrase
            ? words::longestPassphrase(words.words, words.wordsEach, words.separator, true)
            : static_cast<std::size_t>(length.length) * widestUtf8(space.allowed());
    HashPlan hashing;
    if (const int status = planHashing(options, longest, hashing); status != kDone)
        return status;

    NamesRead names;
    if (!options.namesPath.empty()) {
        names = readNames(options.namesPath, options.format);
        if (names.status != kDone)
            return fail(names.status, names.error);
    }
    if (const std::string fault = oneFileTwice(options, words.listPath); !fault.empty())
        return fail(kUsageError, fault);
    if (const std::string fault = slipsInputFault(options, names.names); !fault.empty())
        return fail(kUsageError, fault);
    if (const std::string fault = formulaName(options, names.names); !fault.empty())
        return fail(kUsageError, fault);
    // A names file sets the count; an explicit --count must equal the number of names.
    int count = options.count;
    if (!names.names.empty()) {
        const int named = static_cast<int>(names.names.size());
        if (options.countGiven && count != named)
            return fail(kUsageError, "--count " + std::to_string(count) + " does not agree with " +
                                         std::to_string(named) + " names in " + options.namesPath);
        count = named;
    }

    // The shape draw check applies only to passwords.
    if (!options.passphrase)
        if (const std::string fault = shapeDrawFault(options, space, count, length.length);
            !fault.empty())
            return fail(kUsageError, fault);

    const GenerateOptions generate = generateOptions(options, count, length.length);
    if (!options.passphrase && !canGenerate(generate.classes, generate.useAll))
        return fail(kUsageError, "no character class chosen");
    std::optional<GeneratedBatch> batch;
    if (options.passphrase) {
        batch = makePassphrases(options, words, count);
    } else {
        // Reserved from the count and length before the passwords are made.
        reserveHeap(batchHeapBytes(count, length.length));
        batch = generatePasswords(generate);
    }
    if (!batch) // cannot happen: count and length are at least 1
        return fail(kUsageError, "the options give no batch");

    const WipeOnExit wipe(batch->passwords);
    std::vector<std::string> hashes;
    if (hashing.hashing())
        if (const int status = hashPasswords(hashing, batch->passwords, hashes); status != kDone)
            return status;
    if (const std::string fault = unshowablePassword(options, batch->passwords); !fault.empty())
        return fail(kUsageError, fault);
    if (options.format == Format::Htpasswd)
        if (const std::string fault = htpasswdLineFault(names.names, hashes); !fault.empty())
            return fail(kUsageError, options.namesPath + " " + fault);
    if (const int status = writeOutputs(options, batch->passwords, names.names, hashes);
        status != kDone)
        return status;

    // Told only after every output is written, when the seed text was read as a different number.
    if (options.seed && batch->seedText != *options.seed)
        std::fprintf(stderr, "keswold-cli: the seed '%s' is read as the number %s\n",
                     options.seed->c_str(), batch->seedText.c_str());
    if (!words.note.empty())
        std::fprintf(stderr, "keswold-cli: %s\n", words.note.c_str());
    if (options.passphrase) {
        tellPassphraseBits(options, words, count);
        if (options.entropy)
            warnOfSeed(generate.seeding);
    } else if (options.entropy) {
        tellEntropy(generate, space, count, length.length);
    }
    // The filter warning is worked out for every run but printed only for passwords.
    if (const std::string warning = weakFilterWarning(options, space, length.length);
        !options.passphrase && !warning.empty())
        std::fprintf(stderr, "keswold-cli: warning: %s\n", warning.c_str());
    return kDone;
}

} // namespace

int runCli(int argc, const char* const* argv) {
    // argv holds no program name, so a lone argument equal to the list-layouts option prints the
    // layouts without the command line being parsed.
    if (argc == 1 && std::string_view(argv[0]) == kListLayoutsOption)
        return printLayoutNames();
    const ParsedCommandLine line = parseCommandLine(argc, argv);
    if (!line.error.empty())
        return fail(kUsageError, line.error);
    if (line.options.help || line.options.version) {
        std::fputs((line.options.help ? helpText() : versionText()).c_str(), stdout);
        // A failed flush of help or version text makes the status a file error.
        return std::fflush(stdout) == 0 ? kDone : kFileError;
    }
    // std::bad_alloc is caught first because it derives from std::exception and would otherwise
    // get the general message.
    try {
        return run(line.options);
    } catch (const std::bad_alloc&) {
        return fail(kFileError, "not enough memory");
    } catch (const std::exception& error) {
        return fail(kFileError, error.what());
    }
}

} // namespace keswold::cli
