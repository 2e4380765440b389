// SPDX-License-Identifier: GPL-3.0-or-later

// A word list for passphrases: one word a line, read from a file or standard
// input, each word turned into the Windows-1252 codes passwords are made of.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keswold::words {

// The longest word taken, in characters, and the most lines read.
constexpr std::size_t kLongestWord = 30;
constexpr std::size_t kMostLines = 1000000;

struct WordList {
    // The distinct words, in the order of their first line.
    std::vector<std::string> words;
    std::string error;       // one line naming the file; empty when read
    bool unreadable = false; // the error is the system's: the file could not be read
};

// Reads the list at `path` ("-": standard input). A line may end in LF or
// CR LF, the last one needs no line end, and a UTF-8 byte-order mark before
// the first is skipped. A line of a dice-numbered list, digits 1 to 6 and a
// tab before the word ("11111<TAB>abacus"), gives its word. Blank lines and
// repeated words are dropped. Refused,
// with the line: text that is not UTF-8, a character with no Windows-1252
// code, a word holding a blank or a control code, a word longer than
// kLongestWord; and a file of more than kMostLines lines (reading stops
// there) or with fewer than 2 distinct words.
// With `owner`, the file must belong to root or that user and be writable by
// its owner alone, as a file the program ships is (judged on the file opened).
WordList readWordList(const std::string& path, std::optional<uid_t> owner = std::nullopt);

// The same rules for a list already in memory, named `name` in messages.
WordList wordListOfText(std::string_view text, const std::string& name);

} // namespace keswold::words
