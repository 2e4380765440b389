// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli's passphrases: the word list the options leave, the number of
// words, and the batch, which then goes out as a batch of passwords does.
#pragma once

#include "cli/cli_options.h"
#include "generator/generate.h"

#include <cstddef>
#include <string>
#include <vector>

namespace keswold::cli {

struct PassphrasePlan {
    std::vector<std::string> words; // what the options leave of the list
    std::size_t listed = 0;         // the list's distinct words
    int wordsEach = 0;
    int status = 0;       // 0, or the exit status of the fault
    std::string error;    // one line; empty when passphrases can be made
    std::string listPath; // the list read; "-": standard input
    // The separator the words are joined by: --separator's, or the default
    // or a stand-in for it that the restrictions allow.
    std::string separator;
    std::string note; // one line for standard error when a stand-in is taken, or empty
};

// Reads the list and applies the options to it: the separator and every
// restriction in `options.policy` (--exclude, --no-lookalikes, --typeable)
// must keep at least two words and the separator (a default separator they
// leave out gives way to one they allow); --bits picks the number of
// words; no passphrase may pass kLongestPassphrase characters.
PassphrasePlan planPassphrases(const CliOptions& options);

// The batch of `count` passphrases, keyed by --seed or afresh.
GeneratedBatch makePassphrases(const CliOptions& options, const PassphrasePlan& plan, int count);

// On standard error: the bits each passphrase holds when --entropy asks, and
// a warning, asked or not, when they are under 40.
void tellPassphraseBits(const CliOptions& options, const PassphrasePlan& plan, int count);

} // namespace keswold::cli
