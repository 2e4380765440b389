// SPDX-License-Identifier: GPL-3.0-or-later

// Whole files read and written as bytes, for tests that check what a program
// left on disk, and scratch folders to leave it in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace keswold::testing {

// The file's bytes; "<cannot read PATH>" when it cannot be opened, so that a
// missing file never passes for an expected content, not even an empty one.
std::string readWholeFile(const std::string& path);

// The lines of `text`, without their LFs.
std::vector<std::string> linesOf(const std::string& text);

// Replaces the file's content with `bytes`; false when it could not.
bool writeWholeFile(const std::string& path, std::string_view bytes);

// A new folder of its own in the temporary folder, removed with all it holds
// at the end; its path is empty when it could not be made.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix = "keswold");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace keswold::testing
