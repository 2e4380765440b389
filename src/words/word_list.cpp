// SPDX-License-Identifier: GPL-3.0-or-later

#include "words/word_list.h"

#include "files/input_file.h"
#include "text/windows1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace keswold::words {
namespace {

// A line longer than this (without its CR or byte-order mark) cannot hold a
// word of kLongestWord characters, whose UTF-8 takes at most four bytes each.
constexpr std::size_t kLongestLine = 4 * kLongestWord;
// The most dice a dice-numbered list numbers its lines with (the EFF's lists
// take four or five).
constexpr std::size_t kMostDice = 6;
// Of a longer line only this much is read, so a file with no line ends ties
// up no memory: enough that it is still too long once the mark, the CR and a
// dice number with its tab are taken off, so it is refused as the whole line
// would be.
constexpr std::size_t kLineKept = kLongestLine + 16;
static_assert(kLineKept > kLongestLine + 3 + 1 + kMostDice + 1);

std::string hexCode(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// The code point of the UTF-8 character at the start of `text`, which holds
// one that has no Windows-1252 code.
char32_t firstCodePoint(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && k < static_cast<int>(text.size()); ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return code;
}

// Why a line's word cannot be used, or empty; `word` gets its codes.
std::string faultOf(std::string_view line, std::string& word) {
    if (line.size() > kLongestLine)
        return "a word longer than " + std::to_string(kLongestWord) + " characters";
    std::string unmapped;
    word.clear();
    // ASCII is the same in Windows-1252, and most lists are ASCII alone.
    if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; })) {
        word = line;
    } else if (!windows1252OfUtf8(line, word, unmapped)) {
        if (unmapped.size() == 1 && static_cast<unsigned char>(unmapped[0]) >= 0x80)
            return "not UTF-8 text";
        return hexCode(firstCodePoint(unmapped)) + " has no Windows-1252 code";
    }
    for (const char c : word) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7F || !isAssignedInWindows1252(code))
            return "a control code in the word";
        if (code == ' ' || code == 0xA0)
            return "a blank in the word";
    }
    if (word.size() > kLongestWord)
        return "a word longer than " + std::to_string(kLongestWord) + " characters";
    return {};
}

// The word of a line of a dice-numbered list as the EFF and Diceware lists
// are published ("11111<TAB>word", at most kMostDice dice); other lines as
// they are.
std::string_view withoutDiceNumber(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos)
        return line;
    const std::string_view number = line.substr(0, tab);
    if (number.size() > kMostDice ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '1' && c <= '6'; }))
        return line;
    return line.substr(tab + 1);
}

// Takes the lines one by one and keeps each word once.
class ListReader {
  public:
    explicit ListReader(std::string name)
        : name_(std::move(name)), seen_(64, Hash{this}, Same{this}) {}

    // Takes the next line, without its LF; false once the list is refused.
    bool line(std::string_view text) {
        ++number_;
        if (number_ > kMostLines)
            return refuse(name_ + ": more than " + std::to_string(kMostLines) + " lines");
        if (number_ == 1 && text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        text = withoutDiceNumber(text);
        if (text.empty())
            return true;
        std::string word;
        if (const std::string fault = faultOf(text, word); !fault.empty())
            return refuse(name_ + " line " + std::to_string(number_) + ": " + fault);
        list_.words.push_back(std::move(word));
        if (!seen_.insert(list_.words.size() - 1).second)
            list_.words.pop_back();
        return true;
    }

    bool refuse(std::string error) {
        list_.words.clear();
        list_.error = std::move(error);
        return false;
    }

    WordList finish() {
        seen_.clear();
        if (list_.error.empty() && list_.words.size() < 2)
            refuse(name_ + ": fewer than 2 distinct words");
        return std::move(list_);
    }

  private:
    // The set holds places in the list, hashed and compared by their words,
    // so each word is held once.
    struct Hash {
        const ListReader* reader;
        std::size_t operator()(std::size_t i) const {
            return std::hash<std::string>()(reader->list_.words[i]);
        }
    };
    struct Same {
        const ListReader* reader;
        bool operator()(std::size_t a, std::size_t b) const {
            return reader->list_.words[a] == reader->list_.words[b];
        }
    };

    std::string name_;
    WordList list_;
    std::size_t number_ = 0;
    std::unordered_set<std::size_t, Hash, Same> seen_;
};

} // namespace

WordList wordListOfText(std::string_view text, const std::string& name) {
    ListReader reader(name);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (!reader.line(text.substr(start, end - start)))
            break;
        start = end + 1;
    }
    return reader.finish();
}

WordList readWordList(const std::string& path, std::optional<uid_t> owner) {
    ListReader reader(path);
    const auto unreadable = [&](const std::string& why) {
        reader.refuse(path + ": " + why);
        WordList list = reader.finish();
        list.unreadable = true;
        return list;
    };
    std::string why;
    const int fd = openInput(path, why);
    if (fd < 0)
        return unreadable(why);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        return unreadable(std::strerror(error));
    }
    if (owner && info.st_uid != 0 && info.st_uid != *owner) {
        close(fd);
        return unreadable("belongs to another user than the program");
    }
    if (owner && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(fd);
        return unreadable("others than its owner may write it");
    }
    std::string pending; // the line read so far
    char buffer[65536];
    bool going = true;
    int failure = 0;
    while (going) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        if (n == 0) {
            if (!pending.empty())
                reader.line(pending);
            break;
        }
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; going && (end = chunk.find('\n')) != std::string_view::npos;) {
            pending.append(chunk.substr(0, std::min(end, kLineKept)));
            going = reader.line(pending);
            pending.clear();
            chunk.remove_prefix(end + 1);
        }
        // Past kLineKept the line is refused, whatever else it holds.
        pending.append(chunk.substr(0, std::min(chunk.size(), kLineKept)));
        if (going && pending.size() >= kLineKept)
            going = reader.line(pending);
    }
    close(fd);
    if (failure != 0)
        return unreadable(std::strerror(failure));
    return reader.finish();
}

} // namespace keswold::words
