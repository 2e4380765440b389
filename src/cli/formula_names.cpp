// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/formula_names.h"

namespace keswold::cli {

// Only the first offending name is reported, and only when a csv file will hold the names: the csv
// output, or a people file given without --people-json.
std::string formulaName(const CliOptions& options, const std::vector<std::string>& names) {
    const bool peopleCsv = !options.peoplePath.empty() && !options.peopleJson;
    if (options.format != Format::Csv && !peopleCsv)
        return {};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Empty names are skipped. Only the first byte is checked, against =, +, -, @, tab and CR.
        if (names[i].empty() ||
            std::string_view("=+-@\t\r").find(names[i].front()) == std::string_view::npos)
            continue;
        const char first = names[i].front();
        const std::string shown = first == '\t'   ? "a tab"
                                  : first == '\r' ? "a CR"
                                                  : "'" + std::string(1, first) + "'";
        const bool outputCsv = options.format == Format::Csv;
        // The advice in brackets names only the switches that apply. With csv output and a csv
        // people file it reads "(--format json and --people-json)"; with a csv people file alone
        // it reads "(--people-json)".
        return options.namesPath + " line " + std::to_string(i + 1) + ": the name begins with " +
               shown + ", which a spreadsheet opening " +
               (outputCsv ? "the csv output" : "the people's csv file") +
               " would take for a formula; change the name, or write json (" +
               (outputCsv ? "--format json" : "") + (outputCsv && peopleCsv ? " and " : "") +
               (peopleCsv ? "--people-json" : "") + ")";
    }
    return {};
}

} // namespace keswold::cli
