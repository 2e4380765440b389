// How keswold-cli writes a batch: plain lines, CSV, JSON or chpasswd lines.
#pragma once

#include "cli/buffered_output.h"
#include "cli/cli_options.h"

#include <string>
#include <vector>

namespace keswold::cli {

struct OutputStyle {
    Format format = Format::Plain;
    bool crlf = false;
    bool utf8 = false; // codes 128-254 as UTF-8; json is always UTF-8
};

// The whole output for the passwords, paired in order with `names` when there
// are names (as many as passwords). Plain lines hold the passwords only.
void formatBatch(const std::vector<std::string>& passwords, const std::vector<std::string>& names,
                 const OutputStyle& style, BufferedOutput& out);

} // namespace keswold::cli
