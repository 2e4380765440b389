// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/output_files.h"

#include "cli/exit_status.h"
#include "files/replacing_set.h"

#include <cstdio>

namespace keswold::cli {
namespace {

std::string writeOne(ReplacingFile& file, const OutputFile& output) {
    return output.write([&](std::string_view bytes) {
        return file.write(bytes.data(), bytes.size()) ? std::string() : file.error();
    });
}

} // namespace

void tellLeftOvers(const std::vector<std::string>& sentences) {
    for (const std::string& sentence : sentences)
        std::fprintf(stderr, "keswold-cli: warning: %s\n", sentence.c_str());
    if (!sentences.empty())
        std::fputs("keswold-cli: warning: the files of one run share the letters after "
                   ".keswold-; see RECOVERY in keswold-cli(1)\n",
                   stderr);
}

WrittenTogether writeTogether(const std::vector<OutputFile>& files) {
    ReplacingSet set;
    std::vector<std::string> shown;
    for (const OutputFile& output : files) {
        set.add(output.path.empty() ? "/dev/stdout" : output.path);
        shown.push_back(output.path.empty() ? "standard output" : output.path);
    }
    if (!set.open())
        return {kFileError, set.error()};
    tellLeftOvers(set.leftOvers());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].refuse)
            if (std::string refusal = files[i].refuse(set.file(i)); !refusal.empty())
                return {kUsageError, std::move(refusal)};
    // What goes to a pipe or a terminal is out for good, so it goes last,
    // once every file is durable beside its target (still without a name, so
    // that a signal that stops a stalled pipe leaves nothing behind).
    bool staged = false;
    for (const std::size_t i : set.writingOrder()) {
        if (set.file(i).inPlace() && !staged) {
            if (!set.stage())
                return {kFileError, set.error()};
            staged = true;
        }
        if (const std::string failure = writeOne(set.file(i), files[i]); !failure.empty())
            return {kFileError, shown[i] + ": " + failure};
    }
    if (!set.commit())
        return {kFileError, set.error()};
    return {};
}

} // namespace keswold::cli
