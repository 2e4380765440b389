// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/distinct_files.h"

#include "files/path_landing.h"

#include <vector>

namespace keswold::cli {
namespace {

// One file of the run; `landing` is what sameLanding compares, and `subject` stays empty for an
// input, since a message only ever names an output first.
struct Role {
    std::string subject; // "--people FILE": how a message names the file
    std::string noun;    // "the people's file": how another file's message names it
    PathLanding landing;
};

// An empty path is standard output: its landing is taken of /dev/stdout and messages call it
// "standard output" instead of naming the option.
Role output(const std::string& option, const std::string& path, std::string noun) {
    return {path.empty() ? "standard output" : option + " " + path, std::move(noun),
            landingOf(path.empty() ? "/dev/stdout" : path)};
}

// "-" lands through /dev/stdin, so standard input is compared with the outputs like any named
// path.
Role input(const std::string& path, const std::string& noun) {
    return {{},
            noun + " " + (path == "-" ? "(standard input)" : path),
            landingOf(path == "-" ? "/dev/stdin" : path)};
}

} // namespace

std::string oneFileTwice(const CliOptions& options, const std::string& wordList) {
    // The output always takes part, even when unnamed, so --people or --slips going to standard
    // output is caught.
    std::vector<Role> outputs{output("the output", options.outputPath, "the output")};
    if (!options.peoplePath.empty())
        outputs.push_back(output("--people", options.peoplePath, "the people's file"));
    if (!options.slipsPath.empty())
        outputs.push_back(output("--slips", options.slipsPath, "the slips"));
    std::vector<Role> inputs;
    if (!options.namesPath.empty())
        inputs.push_back(input(options.namesPath, "the names file"));
    if (!wordList.empty())
        inputs.push_back(input(wordList, "the word list"));

    // Each output is checked against the outputs before it and then every input; the first clash
    // found is the one returned.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const PathLanding& written = outputs[i].landing;
        for (std::size_t j = 0; j < i; ++j)
            if (sameLanding(written, outputs[j].landing) &&
                !(written.exists && S_ISCHR(written.object.st_mode)))
                return outputs[i].subject + " is " + outputs[j].noun +
                       " too: the two would overwrite each other";
        // An input clashes only if it is a regular file or missing, as the header describes.
        for (const Role& read : inputs)
            if (sameLanding(written, read.landing) &&
                (!read.landing.exists || S_ISREG(read.landing.object.st_mode)))
                return outputs[i].subject + " is " + read.noun + ": it would be replaced";
    }
    return {};
}

} // namespace keswold::cli
