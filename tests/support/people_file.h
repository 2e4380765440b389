// SPDX-License-Identifier: GPL-3.0-or-later

// The people's file that keswold-cli writes with --people-json, read back by
// Python's json module: each name with its password. The test target names
// the interpreter in PYTHON_EXECUTABLE.
#pragma once

#include "support/child_process.h"

#include <string>
#include <utility>
#include <vector>

namespace keswold::testing {

inline std::vector<std::pair<std::string, std::string>> peopleIn(const std::string& file) {
    const ProgramRun run = runProgram(
        PYTHON_EXECUTABLE, {"-c",
                            "import json, sys\n"
                            "for p in json.load(open(sys.argv[1], encoding='utf-8')):\n"
                            "    sys.stdout.buffer.write((p['name'] + '\\t' + p['password'] + "
                            "'\\n').encode())\n",
                            file});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::pair<std::string, std::string>> people;
    for (std::size_t start = 0; start < run.out.size();) {
        const std::size_t tab = run.out.find('\t', start);
        const std::size_t end = run.out.find('\n', tab);
        people.emplace_back(run.out.substr(start, tab - start),
                            run.out.substr(tab + 1, end - tab - 1));
        start = end + 1;
    }
    return people;
}

} // namespace keswold::testing
