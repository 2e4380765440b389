// SPDX-License-Identifier: GPL-3.0-or-later

// keswold-cli --slips: what is checked before anything is written, and the
// slips PDF written into a file that is put in place only once every other
// output is written too.
#pragma once

#include "cli/buffered_output.h"
#include "cli/cli_options.h"

#include <string>
#include <vector>

namespace keswold::cli {

// Before the batch is made: a name or the note that is not UTF-8 text. A
// message, or empty.
std::string slipsInputFault(const CliOptions& options, const std::vector<std::string>& names);

// Once the batch is made: the first password holding a code paper cannot
// show, told with the option that allows such codes. A message, or empty.
std::string unshowablePassword(const CliOptions& options,
                               const std::vector<std::string>& passwords);

// Writes the slips through `into` (one of the files replaced together); an
// exit status (kDone when written) and the whole message for any other.
struct SlipsOutcome {
    int status = 0;
    std::string error;
};
SlipsOutcome writeSlips(const BufferedOutput::Destination& into, const CliOptions& options,
                        const std::vector<std::string>& passwords,
                        const std::vector<std::string>& names);

} // namespace keswold::cli
