#include "cli/run_cli.h"

#include "cli/buffered_output.h"
#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/heap_reserve.h"
#include "cli/names_file.h"
#include "cli/output_format.h"
#include "cli/passphrase_batch.h"
#include "cli/policy_length.h"
#include "cli/terminal_guard.h"
#include "cli/usage_text.h"
#include "files/held_descriptor.h"
#include "files/replacing_file.h"
#include "generator/generate.h"
#include "generator/password_space.h"
#include "generator/wipe.h"
#include "keyboard/typeable_codes.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace keswold::cli {
namespace {

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "keswold-cli: %s\n", message.c_str());
    return status;
}

GenerateOptions generateOptions(const CliOptions& options, int count, int length) {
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
    if (seeding == Seeding::Seed)
        std::fputs("keswold-cli: warning: a seeded batch is only as secret as its seed: anyone "
                   "who knows or guesses the seed makes the same batch, whatever the figure "
                   "says\n",
                   stderr);
}

// Exact under every option: log2 of the number of passwords they allow.
void tellEntropy(const GenerateOptions& options, const PasswordSpace& space, int count,
                 int length) {
    const int codes = space.allowedCount();
    const double bits = space.bits(length);
    std::fprintf(stderr,
                 "keswold-cli: %d characters from %d codes: %.1f bits in each password, "
                 "%.0f bits in the batch of %d\n",
                 length, codes, bits, bits * count, count);
    warnOfSeed(options.seeding);
}

// Writes the file through `write`, replacing it whole or leaving it as it was;
// the system's reason on failure, or empty.
template <typename Write> std::string writeFile(const std::string& path, const Write& write) {
    ReplacingFile file(path);
    if (!file.open())
        return file.error();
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
    if (!options.typeable)
        return kDone;
    const keyboard::TypeableCodes typeable = keyboard::typeableCodes(*options.typeable);
    if (!typeable.error.empty())
        return fail(typeable.dataUnreadable ? kFileError : kUsageError,
                    "--typeable '" + *options.typeable + "': " + typeable.error);
    for (std::size_t code = 0; code < typeable.codes.size(); ++code)
        options.policy.permitted[code] = options.policy.permitted[code] && typeable.codes[code];
    return kDone;
}

// Whether the output goes to a terminal: standard output, or a descriptor the
// program holds (-o /dev/stdout) that is one.
bool writesToTerminal(const std::string& outputPath) {
    const std::optional<int> held = outputPath.empty() ? STDOUT_FILENO : heldDescriptor(outputPath);
    return held && isatty(*held);
}

// Whether the output would replace the names file, under whatever name.
bool isNamesFile(const std::string& outputPath, const NamesRead& names) {
    struct stat info {};
    return !outputPath.empty() && stat(outputPath.c_str(), &info) == 0 &&
           info.st_dev == names.device && info.st_ino == names.inode;
}

int run(CliOptions options) {
    if (const int status = leaveOutUntypeable(options); status != kDone)
        return status;
    // The options are checked as a whole before any file is read; the word
    // list is part of them.
    const PasswordSpace space(options.classes, options.useAll, options.policy);
    ResolvedLength length;
    PassphrasePlan words;
    if (options.passphrase) {
        words = planPassphrases(options);
        if (words.status != kDone)
            return fail(words.status, words.error);
    } else if (length = resolveLength(options, space); !length.error.empty()) {
        return fail(kUsageError, length.error);
    }

    NamesRead names;
    if (!options.namesPath.empty()) {
        names = readNames(options.namesPath, options.format);
        if (names.status != kDone)
            return fail(names.status, names.error);
        if (isNamesFile(options.outputPath, names))
            return fail(kUsageError, "the output " + options.outputPath + " is the names file " +
                                         options.namesPath + ": it would be replaced");
    }
    if (options.passphrase && isListFile(options.outputPath, words))
        return fail(kUsageError, "the output " + options.outputPath + " is the word list " +
                                     words.listPath + ": it would be replaced");
    int count = options.count;
    if (!names.names.empty()) {
        const int named = static_cast<int>(names.names.size());
        if (options.countGiven && count != named)
            return fail(kUsageError, "--count " + std::to_string(count) + " does not agree with " +
                                         std::to_string(named) + " names in " + options.namesPath);
        count = named;
    }

    const GenerateOptions generate = generateOptions(options, count, length.length);
    if (!options.passphrase && !canGenerate(generate.classes, generate.useAll))
        return fail(kUsageError, "no character class chosen");
    std::optional<GeneratedBatch> batch;
    if (options.passphrase) {
        batch = makePassphrases(options, words, count);
    } else {
        reserveHeap(batchHeapBytes(count, length.length));
        batch = generatePasswords(generate);
    }
    if (!batch) // cannot happen: count and length are at least 1
        return fail(kUsageError, "the options give no batch");

    const WipeOnExit wipe(batch->passwords);
    const OutputStyle style{.format = options.format, .crlf = options.crlf, .utf8 = options.utf8};
    const auto write = [&](const BufferedOutput::Destination& destination) {
        BufferedOutput out(destination);
        formatBatch(batch->passwords, names.names, style, out);
        return out.finish();
    };
    if (writesToTerminal(options.outputPath) && holdsTerminalControls(batch->passwords, style))
        return fail(kUsageError, "the batch holds control codes a terminal would act on; to get "
                                 "them, write to a file (-o FILE) or a pipe, or use --format json");
    if (options.outputPath.empty()) {
        const std::string failure = write([](std::string_view bytes) {
            const int error = writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
            return error == 0 ? std::string() : std::string(std::strerror(error));
        });
        if (!failure.empty())
            return fail(kFileError, "standard output: " + failure);
    } else if (const std::string failure = writeFile(options.outputPath, write); !failure.empty()) {
        return fail(kFileError, options.outputPath + ": " + failure);
    }

    if (options.seed && batch->seedText != *options.seed)
        std::fprintf(stderr, "keswold-cli: the seed '%s' is read as the number %s\n",
                     options.seed->c_str(), batch->seedText.c_str());
    if (options.passphrase) {
        tellPassphraseBits(options, words, count);
        if (options.entropy)
            warnOfSeed(generate.seeding);
    } else if (options.entropy) {
        tellEntropy(generate, space, count, length.length);
    }
    return kDone;
}

} // namespace

int runCli(int argc, const char* const* argv) {
    const ParsedCommandLine line = parseCommandLine(argc, argv);
    if (!line.error.empty())
        return fail(kUsageError, line.error);
    if (line.options.help || line.options.version) {
        std::fputs((line.options.help ? helpText() : versionText()).c_str(), stdout);
        return std::fflush(stdout) == 0 ? kDone : kFileError;
    }
    try {
        return run(line.options);
    } catch (const std::bad_alloc&) {
        return fail(kFileError, "not enough memory");
    } catch (const std::exception& error) {
        return fail(kFileError, error.what());
    }
}

} // namespace keswold::cli
