// SPDX-License-Identifier: GPL-3.0-or-later

// The names file of --names: one name a line, each paired in order with one
// password of the batch.
#pragma once

#include "cli/cli_options.h"

#include <cstddef>
#include <string>
#include <vector>

namespace keswold::cli {

// The most names a batch takes, and the longest name read.
constexpr std::size_t kMostNames = 32767;
constexpr std::size_t kLongestName = 256;

struct NamesRead {
    std::vector<std::string> names;
    int status = 0;    // 0, or the exit status of the fault
    std::string error; // one line naming the file; empty when read
};

// Reads the names at `path` ("-": standard input). A line may end in LF or
// CR LF, the last one needs no line end, and a UTF-8 byte-order mark before
// the first is skipped. Refused (status 2): no names, an empty line, a name
// longer than kLongestName, more names than a batch holds (reading stops
// there), a control code in a name (C0, DEL, or C1 raw or as UTF-8), a name
// that cannot stand in `format` (text that is not UTF-8 in
// json; in a chpasswd line a ':', NUL, tab or CR, a blank before or after the
// name, or a name given twice; in chpasswd and cloud-init, whose names are
// accounts, a name useradd refuses). A file that cannot be read gives status 1 and
// the system's reason.
NamesRead readNames(const std::string& path, Format format);

} // namespace keswold::cli
