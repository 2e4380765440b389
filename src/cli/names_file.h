// The names file of --names: one name a line, each paired in order with one
// password of the batch.
#pragma once

#include "cli/cli_options.h"

#include <string>
#include <vector>

namespace keswold::cli {

struct NamesRead {
    std::vector<std::string> names;
    int status = 0;    // 0, or the exit status of the fault
    std::string error; // one line naming the file; empty when read
};

// Reads the names at `path` ("-": standard input). A line may end in LF or CR LF, and the last one
// needs no line end. Refused (status 2): no names, an empty line, more names
// than a batch holds, a name that cannot stand in `format` (a ':' or NUL in a
// chpasswd line, text that is not UTF-8 in json). A file that cannot be read
// gives status 1 and the system's reason.
NamesRead readNames(const std::string& path, Format format);

} // namespace keswold::cli
