// Whole files read and written as bytes, for tests that check what a program
// left on disk.
#pragma once

#include <string>
#include <string_view>

namespace keswold::testing {

// The file's bytes; "<cannot read PATH>" when it cannot be opened, so that a
// missing file never passes for an expected content, not even an empty one.
std::string readWholeFile(const std::string& path);

// Replaces the file's content with `bytes`; false when it could not.
bool writeWholeFile(const std::string& path, std::string_view bytes);

} // namespace keswold::testing
