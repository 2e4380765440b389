// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a word list from any text: the list is refused with one line naming
// a line of the file, or holds at least two distinct words, each of 1 to 30
// Windows-1252 codes with no blank and no control code. Read from a file, in
// blocks and with overlong lines cut short, it is the same as read whole.
#include "fuzz_check.h"

#include "text/windows1252.h"
#include "words/word_list.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>

using keswold::fuzz::quoted;
using keswold::words::WordList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int fd = memfd_create("list", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return 0;
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    const WordList whole = keswold::words::wordListOfText(text, name);
    const WordList read = keswold::words::readWordList(name);
    close(fd);

    FUZZ_CHECK(read.words == whole.words && read.error == whole.error,
               quoted(text) + " read gives " + quoted(read.error) + ", whole " +
                   quoted(whole.error));
    if (!whole.error.empty()) {
        FUZZ_CHECK(whole.words.empty() && whole.error.starts_with(name) &&
                       whole.error.find('\n') == std::string::npos,
                   quoted(text) + ": " + quoted(whole.error));
        return 0;
    }
    FUZZ_CHECK(whole.words.size() >= 2, quoted(text));
    const std::set<std::string> distinct(whole.words.begin(), whole.words.end());
    FUZZ_CHECK(distinct.size() == whole.words.size(), quoted(text));
    for (const std::string& word : whole.words) {
        FUZZ_CHECK(!word.empty() && word.size() <= keswold::words::kLongestWord, quoted(word));
        for (const char c : word) {
            const auto code = static_cast<unsigned char>(c);
            FUZZ_CHECK(code > ' ' && code != 0x7F && code != 0xA0 &&
                           keswold::isAssignedInWindows1252(code),
                       quoted(word));
        }
    }
    return 0;
}
