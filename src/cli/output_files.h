// keswold-cli's output and the people's file written together: both replaced,
// or neither.
#pragma once

#include "cli/buffered_output.h"

#include <functional>
#include <string>
#include <vector>

namespace keswold::cli {

struct OutputFile {
    std::string path; // empty: standard output
    // Writes the whole content through the destination; the reason it could
    // not, or empty.
    std::function<std::string(const BufferedOutput::Destination&)> write;
};

// Writes every file, then puts them all in place or none; "<file>: <reason>"
// for the first failure, or empty.
std::string writeTogether(const std::vector<OutputFile>& files);

} // namespace keswold::cli
