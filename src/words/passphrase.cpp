// SPDX-License-Identifier: GPL-3.0-or-later

#include "words/passphrase.h"

#include "random/draw_source.h"
#include "text/numeric_text.h"
#include "text/windows1252.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <unordered_set>

namespace keswold::words {
namespace {

// The keystream byte by byte, a block at a time.
class ByteDraws {
  public:
    explicit ByteDraws(DrawSource& source) : source_(source) {}

    unsigned char next() {
        if (place_ == block_.size()) {
            block_ = source_.nextBlock();
            place_ = 0;
        }
        return block_[place_++];
    }

  private:
    DrawSource& source_;
    std::span<const unsigned char> block_;
    std::size_t place_ = 0;
};

// A place from 0 to n - 1, each equally likely: the fewest bytes that can
// hold n - 1, read little-endian, drawn again while they fall in the part of
// their range that n does not divide evenly, so no place is favoured.
std::size_t uniformBelow(ByteDraws& draws, std::size_t n) {
    int bytes = 1;
    std::uint64_t range = 256;
    while (range < n) {
        range <<= 8;
        ++bytes;
    }
    const std::uint64_t limit = range - range % n;
    for (;;) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(draws.next()) << (8 * i);
        if (value < limit)
            return static_cast<std::size_t>(value % n);
    }
}

// Whether the word ends in the first characters of the separator (fewer than
// all of them): then the separator's first occurrence after the word could
// begin inside it. With words that neither hold the separator nor end so, the
// first occurrence after a word is always the join, so a passphrase splits
// back into its words read from the left, and no two lists of words give the
// same text (with --separator aa, xa-b and x-ab would both be xaaab).
bool endsInSeparatorsStart(std::string_view word, std::string_view separator) {
    for (std::size_t part = 1; part < separator.size() && part <= word.size(); ++part)
        if (word.ends_with(separator.substr(0, part)))
            return true;
    return false;
}

} // namespace

unsigned char upperCase(unsigned char code) {
    if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7))
        return code - 0x20;
    switch (code) {
    case 0x9A: // š
    case 0x9C: // œ
    case 0x9E: // ž
        return code - 0x10;
    case 0xFF: // ÿ
        return 0x9F;
    default:
        return code;
    }
}

std::vector<std::string> usableWords(const std::vector<std::string>& list,
                                     const std::string& separator, bool capitalize,
                                     const AllowedCodes& permitted) {
    std::vector<std::string> words;
    std::unordered_set<std::string> seen;
    for (std::string word : list) {
        if (capitalize && !word.empty())
            word[0] = static_cast<char>(upperCase(static_cast<unsigned char>(word[0])));
        if (!separator.empty() &&
            (word.find(separator) != std::string::npos || endsInSeparatorsStart(word, separator)))
            continue;
        if (!std::all_of(word.begin(), word.end(),
                         [&](char c) { return permitted[static_cast<unsigned char>(c)]; }))
            continue;
        // The list's words are distinct already; only capitals can make two
        // of them one.
        if (!capitalize || seen.insert(word).second)
            words.push_back(std::move(word));
    }
    return words;
}

double passphraseBits(int words, std::size_t listSize) {
    return words * std::log2(static_cast<double>(listSize));
}

std::optional<int> fewestWordsFor(double bits, std::size_t listSize, int most) {
    for (int words = 1; words <= most; ++words)
        if (passphraseBits(words, listSize) >= bits)
            return words;
    return std::nullopt;
}

std::size_t longestPassphrase(const std::vector<std::string>& words, int wordsEach,
                              const std::string& separator, bool utf8) {
    const auto size = [utf8](std::string_view text) {
        return utf8 ? utf8LengthOfWindows1252(text) : text.size();
    };
    std::size_t longest = 0;
    for (const std::string& word : words)
        longest = std::max(longest, size(word));
    return longest * wordsEach + size(separator) * (wordsEach - 1);
}

GeneratedBatch generatePassphrases(const PassphraseOptions& options) {
    GeneratedBatch batch;
    batch.seedText = textForm(readNumber(options.seedText));
    DrawSource source(options.seeding == Seeding::Seed ? DrawSource::seedKey(batch.seedText)
                                                       : DrawSource::systemKey());
    ByteDraws draws(source);
    const std::size_t listSize = options.words.size();
    std::vector<std::size_t> places(options.wordsEach);
    batch.passwords.resize(options.count);
    for (std::string& passphrase : batch.passwords) {
        std::size_t length = options.separator.size() * (options.wordsEach - 1);
        for (std::size_t& place : places) {
            place = uniformBelow(draws, listSize);
            length += options.words[place].size();
        }
        // Its whole length at once, so no copy is left behind by a regrowth.
        passphrase.reserve(length);
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (i > 0)
                passphrase += options.separator;
            passphrase += options.words[places[i]];
        }
    }
    sodium_memzero(places.data(), places.size() * sizeof places[0]);
    return batch;
}

} // namespace keswold::words
