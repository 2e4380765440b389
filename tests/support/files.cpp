// SPDX-License-Identifier: GPL-3.0-or-later

// Whole files read and written as bytes, and scratch folders.
#include "files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace keswold::testing {

// An empty file gives an empty string, which the placeholder text cannot be confused with.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<cannot read " + path + ">";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// getline removes only the LF, so a CR stays. A last line without an LF still counts, and a final
// LF adds no empty line: "a\n\nb" gives {"a", "", "b"}, and "a\n" gives {"a"}.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool writeWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the stream's state afterwards also covers the write
    // to disk.
    out.close();
    return static_cast<bool>(out);
}

// mkdtemp replaces the six X's in place with a unique name and makes the folder. If it or
// temp_directory_path fails, path_ stays empty.
ScratchFolder::ScratchFolder(const std::string& prefix) {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / (prefix + "-XXXXXX")).string();
    if (!error && mkdtemp(pattern.data()))
        path_ = pattern;
}

// The error_code form of remove_all reports failure through `error` instead of throwing out of the
// destructor.
ScratchFolder::~ScratchFolder() {
    std::error_code error;
    if (!path_.empty())
        std::filesystem::remove_all(path_, error);
}

} // namespace keswold::testing
