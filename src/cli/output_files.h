// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli's files written together (the output, the people's passwords,
// the slips): every one of them replaced, or none.
#pragma once

#include "cli/buffered_output.h"
#include "files/replacing_file.h"

#include <functional>
#include <string>
#include <vector>

namespace keswold::cli {

struct OutputFile {
    std::string path; // empty: standard output
    // Writes the whole content through the destination; the reason it could
    // not, or empty.
    std::function<std::string(const BufferedOutput::Destination&)> write;
    // Asked once the file is open, before anything is written anywhere: why
    // what it opened may not take the content (a terminal), or empty.
    std::function<std::string(const ReplacingFile&)> refuse = {};
};

struct WrittenTogether {
    int status = 0; // kDone, kUsageError for a refusal, kFileError
    std::string error;
};

// Tells on standard error what each part-file left by a killed run holds
// (ReplacingFile::leftOvers()).
void tellLeftOvers(const std::vector<std::string>& sentences);

// Opens every file, writes each, then puts them all in place or none; the
// first failure, "<file>: <reason>" (a refusal as it was given).
WrittenTogether writeTogether(const std::vector<OutputFile>& files);

} // namespace keswold::cli
