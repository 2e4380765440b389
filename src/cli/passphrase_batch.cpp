// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/passphrase_batch.h"

#include "cli/exit_status.h"
#include "text/windows1252.h"
#include "words/passphrase.h"
#include "words/shipped_list.h"
#include "words/word_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keswold::cli {
namespace {

// The number of words used when neither --bits nor --words is given.
constexpr int kDefaultWords = 6;
// The most words --bits may ask for; past this, fewestWordsFor gives up.
constexpr int kMostWords = 20;
// Below this a passphrase can be found by trying every one of them.
constexpr double kWeakBits = 40;

PassphrasePlan refused(int status, std::string error) {
    PassphrasePlan plan;
    plan.status = status;
    plan.error = std::move(error);
    return plan;
}

// True when every byte of `codes` is set in `permitted`.
bool allowed(std::string_view codes, const AllowedCodes& permitted) {
    return std::all_of(codes.begin(), codes.end(),
                       [&](char c) { return permitted[static_cast<unsigned char>(c)]; });
}

// The separator to join the words by, or empty when the one asked for is
// left out. The default was never chosen, so it gives way to the space, or
// else a mark that the restrictions keep (a layout types "_" or "." alike
// where it moves "-"); a separator given with --separator is kept or refused.
std::string separatorFor(const CliOptions& options, const AllowedCodes& permitted) {
    if (allowed(options.separator, permitted))
        return options.separator;
    if (options.separatorChosen)
        return {};
    for (const char* standIn : {" ", "_", ".", "+", "=", ":", ",", "/", "~"})
        if (allowed(standIn, permitted))
            return standIn;
    return {};
}

std::string oneDecimal(double bits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", bits);
    return text;
}

} // namespace

// The steps run in a fixed order: the separator, the clash over standard input, finding and
// reading the list, filtering the words, choosing the word count, and the length cap. The first
// failure gives a plan that carries only a status and an error.
PassphrasePlan planPassphrases(const CliOptions& options) {
    const AllowedCodes& permitted = options.policy.permitted;
    const std::string separator = separatorFor(options, permitted);
    if (separator.empty())
        return refused(kUsageError, "the separator '" + utf8OfWindows1252(options.separator) +
                                        "' holds a character that --exclude, --no-lookalikes "
                                        "or --typeable leaves out");
    if (options.wordlistPath == "-" && options.namesPath == "-")
        return refused(kUsageError, "--names and --wordlist cannot both read standard input");

    const bool given = !options.wordlistPath.empty();
    // The shipped list is looked up only when no --wordlist is given.
    const words::ShippedList shipped = given ? words::ShippedList{} : words::shippedList();
    const std::string path = given ? options.wordlistPath : shipped.path;
    if (path.empty())
        return refused(kFileError, "the shipped word list cannot be found (the system does "
                                   "not tell where the program is); give --wordlist FILE");
    // The shipped list is read with its program owner, while a file given by the user is read
    // without one.
    words::WordList list =
        given ? words::readWordList(path) : words::readWordList(path, shipped.programOwner);
    // A list that cannot be read gives kFileError; a list that is read but refused gives
    // kUsageError.
    if (!list.error.empty())
        return refused(list.unreadable ? kFileError : kUsageError,
                       (given ? "--wordlist " : "the shipped word list ") + list.error);

    PassphrasePlan plan;
    plan.separator = separator;
    if (separator != options.separator)
        plan.note = "the words are joined by '" + utf8OfWindows1252(separator) +
                    "': the default '" + utf8OfWindows1252(options.separator) +
                    "' is left out by --exclude, --no-lookalikes or --typeable";
    plan.listPath = path;
    plan.listed = list.words.size();
    // Only the words usableWords keeps, given the separator, capitalization and permitted codes,
    // are drawn from. Fewer than two are refused.
    plan.words = words::usableWords(list.words, plan.separator, options.capitalize, permitted);
    if (plan.words.size() < 2)
        return refused(kUsageError, "the options leave " + std::to_string(plan.words.size()) +
                                        " of the " + std::to_string(plan.listed) +
                                        " words of the list, and a passphrase needs 2");
    const std::size_t left = plan.words.size();
    if (options.bits) {
        // No value here means that even kMostWords words do not reach the bits asked for.
        const auto fewest = words::fewestWordsFor(*options.bits, left, kMostWords);
        if (!fewest) {
            char asked[32];
            std::snprintf(asked, sizeof asked, "%g", *options.bits);
            // The bits are floored to one decimal so the message never claims more than is
            // reached. For example, 129.96 shows as 129.9, not as the rounded 130.0.
            return refused(
                kUsageError,
                std::string("--bits ") + asked + " is out of reach: " + std::to_string(kMostWords) +
                    " words from " + std::to_string(left) + " give " +
                    oneDecimal(std::floor(words::passphraseBits(kMostWords, left) * 10) / 10) +
                    " bits");
        }
        plan.wordsEach = *fewest;
    } else {
        // An explicit --words count, or 6.
        plan.wordsEach = options.words.value_or(kDefaultWords);
    }
    // Uses the longest possible result, not a typical one, so no passphrase of the batch can pass
    // kLongestPassphrase.
    const std::size_t longest =
        words::longestPassphrase(plan.words, plan.wordsEach, plan.separator);
    if (longest > words::kLongestPassphrase)
        return refused(kUsageError, "a passphrase of " + std::to_string(plan.wordsEach) +
                                        " words from this list can be " + std::to_string(longest) +
                                        " characters long, more than " +
                                        std::to_string(words::kLongestPassphrase));
    return plan;
}

// A --seed gives Seed seeding from its text; otherwise the timer seeds the batch, and the seed
// text is empty.
GeneratedBatch makePassphrases(const CliOptions& options, const PassphrasePlan& plan, int count) {
    return words::generatePassphrases({
        .words = plan.words,
        .wordsEach = plan.wordsEach,
        .separator = plan.separator,
        .count = count,
        .seeding = options.seed ? Seeding::Seed : Seeding::Timer,
        .seedText = options.seed.value_or(""),
    });
}

void tellPassphraseBits(const CliOptions& options, const PassphrasePlan& plan, int count) {
    const std::size_t left = plan.words.size();
    // These are the bits of one passphrase; the batch's total, printed with --entropy, is this
    // value times `count`.
    const double bits = words::passphraseBits(plan.wordsEach, left);
    if (options.entropy)
        std::fprintf(stderr,
                     "keswold-cli: %d word%s from %zu%s: %.1f bits in each passphrase, %.0f "
                     "bits in the batch of %d\n",
                     plan.wordsEach, plan.wordsEach == 1 ? "" : "s", left,
                     options.capitalize ? " (capitalized, which adds no bits)" : "", bits,
                     bits * count, count);
    // This warning is printed whether or not --entropy is given.
    if (bits < kWeakBits)
        std::fprintf(stderr,
                     "keswold-cli: warning: a passphrase of %d word%s from %zu holds %.1f "
                     "bits, under %.0f: trying every one of them is within reach\n",
                     plan.wordsEach, plan.wordsEach == 1 ? "" : "s", left, bits, kWeakBits);
}

} // namespace keswold::cli
