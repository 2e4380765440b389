// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/slips_output.h"

#include "cli/buffered_output.h"
#include "cli/exit_status.h"
#include "slips/slip_text.h"
#include "slips/slips_pdf.h"
#include "text/utf8.h"

namespace keswold::cli {

std::string slipsInputFault(const CliOptions& options, const std::vector<std::string>& names) {
    if (options.slipsPath.empty())
        return {};
    if (!isUtf8(options.slipNote))
        return "--slip-note is not UTF-8 text, which a slip needs";
    if (!isUtf8(options.slipTitle))
        return "--slip-title is not UTF-8 text, which a slip needs";
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!isUtf8(names[i]))
            return options.namesPath + " line " + std::to_string(i + 1) +
                   ": not UTF-8 text, which a slip needs";
    return {};
}

std::string unshowablePassword(const CliOptions& options,
                               const std::vector<std::string>& passwords) {
    if (options.slipsPath.empty())
        return {};
    for (std::size_t i = 0; i < passwords.size(); ++i) {
        const std::optional<unsigned char> code = slips::firstUnshowable(passwords[i]);
        if (!code)
            continue;
        // Below 128 only --all reaches; above, --extended does too.
        const char* allows =
            *code >= 0x80 && options.classes.extended && !options.useAll ? "--extended" : "--all";
        return "--slips: password " + std::to_string(i + 1) + " holds " +
               slips::describeCode(*code) + ", which paper cannot show; " + allows +
               " allows such codes (leave them out with --exclude, or make the batch without " +
               allows + ")";
    }
    return {};
}

SlipsOutcome writeSlips(const BufferedOutput::Destination& into, const CliOptions& options,
                        const std::vector<std::string>& passwords,
                        const std::vector<std::string>& names) {
    BufferedOutput out(into);
    const slips::SlipsBatch batch{
        .passwords = passwords,
        .names = names,
        .note = options.slipNote,
        .title = options.slipTitle,
        .separator = options.passphrase ? options.separator : std::string(),
        .paper = options.paper == "a4"       ? slips::Paper::A4
                 : options.paper == "letter" ? slips::Paper::Letter
                                             : slips::Paper::System,
    };
    const slips::SlipsWritten written = slips::writeSlips(batch, [&](std::string_view bytes) {
        out.append(bytes);
        return std::string();
    });
    const std::string failure = out.finish();
    using Fault = slips::SlipsWritten::Fault;
    if (written.fault == Fault::Usage)
        return {kUsageError, written.error};
    if (written.fault == Fault::Setup)
        return {kFileError, "--slips: " + written.error};
    if (!failure.empty())
        return {kFileError, options.slipsPath + ": " + failure};
    if (written.fault == Fault::Write)
        return {kFileError, options.slipsPath + ": " + written.error};
    return {};
}

} // namespace keswold::cli
