// SPDX-License-Identifier: GPL-3.0-or-later

// Passphrases: words drawn uniformly and independently from a list and joined
// by a separator, keyed as password batches are, so a seed repeats its batch.
#pragma once

#include "generator/char_classes.h"
#include "generator/generate.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace keswold::words {

// The longest passphrase made, in characters.
constexpr std::size_t kLongestPassphrase = 255;

// Windows-1252 upper case of a letter; any other code as it is.
unsigned char upperCase(unsigned char code);

// The words a passphrase draws from: each word capitalized when asked, then
// the words holding the separator, ending in its first characters (so every
// passphrase splits back into its words) or holding a code `permitted` clears
// dropped, and repeats that capitals make dropped, in the order of the list
// (whose words are distinct, as readWordList() gives them).
std::vector<std::string> usableWords(const std::vector<std::string>& list,
                                     const std::string& separator, bool capitalize,
                                     const AllowedCodes& permitted);

// Bits in a passphrase of `words` words drawn from `listSize` words:
// words * log2(listSize), exactly the log2 of the number of passphrases.
double passphraseBits(int words, std::size_t listSize);

// The fewest words from 1 to `most` that give at least `bits`, or nullopt.
std::optional<int> fewestWordsFor(double bits, std::size_t listSize, int most);

// The longest passphrase the words can make, in characters, or in the bytes
// of its UTF-8 when `utf8`.
std::size_t longestPassphrase(const std::vector<std::string>& words, int wordsEach,
                              const std::string& separator, bool utf8 = false);

struct PassphraseOptions {
    std::span<const std::string> words; // as usableWords() gives them
    int wordsEach = 6;
    std::string separator = "-";
    int count = 10;
    Seeding seeding = Seeding::Timer;
    std::string seedText;
};

// A batch of `count` passphrases, each `wordsEach` words drawn uniformly and
// independently, with the seed text rewritten as the Generate procedure
// rewrites it (a seed gives the same batch for the same list).
GeneratedBatch generatePassphrases(const PassphraseOptions& options);

} // namespace keswold::words
