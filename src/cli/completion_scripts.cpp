// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/completion_scripts.h"

#include "cli/cli_options.h"

#include <string_view>
#include <vector>

namespace keswold::cli {
namespace {

constexpr const char* kWrittenBy = "written from its table of options when it was built.\n";

// The layout names are asked of the installed program at completion time, so
// they are the system's xkb-data as it is then.
constexpr const char* kLayoutNames = "command keswold-cli --list-typeable-layouts 2>/dev/null";

// What a completion shows beside an option: its help up to the "; " that
// ends its first clause. A ';' that the help lists as a character (" ; ") or
// that stands inside brackets ends nothing, so such a help is shown whole.
std::string_view description(const OptionRow& row) {
    const std::string_view help = row.help;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < help.size(); ++i) {
        depth += help[i] == '(' ? 1 : help[i] == ')' ? -1 : 0;
        if (help[i] == ';' && help[i + 1] == ' ' && depth == 0 && i > 0 && help[i - 1] != ' ')
            return help.substr(0, i);
    }
    return help;
}

std::string joined(const std::vector<std::string>& words, std::string_view between) {
    std::string text;
    for (const std::string& word : words)
        text.append(text.empty() ? "" : between).append(word);
    return text;
}

// `text` inside single quotes for a shell where '\'' stands for a quote.
std::string posixQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted.append(c == '\'' ? "'\\''" : std::string(1, c));
    return quoted + "'";
}

// getopt_long takes the long option `row` from "--name" and from each
// beginning of it that no other option shares, unless another is named so.
std::vector<std::string> spellings(const OptionRow& row) {
    std::vector<std::string> words;
    if (row.letter != 0)
        words.push_back(std::string("-") + row.letter);
    const std::string_view name = row.name;
    for (std::size_t size = 1; size <= name.size(); ++size) {
        const std::string_view given = name.substr(0, size);
        bool shared = false;
        for (const OptionRow& other : optionTable())
            shared |= &other != &row && std::string_view(other.name).starts_with(given) &&
                      size < name.size();
        if (!shared)
            words.push_back("--" + std::string(given));
    }
    return words;
}

// The bash case pattern of every spelling of the rows of `kind`.
std::string bashPattern(ValueKind kind) {
    std::vector<std::string> words;
    for (const OptionRow& row : optionTable())
        if (row.kind == kind)
            for (std::string& word : spellings(row))
                words.push_back(std::move(word));
    return joined(words, " | ");
}

} // namespace

std::string bashCompletion() {
    std::string choices;
    std::vector<std::string> options;
    for (const OptionRow& row : optionTable()) {
        options.push_back(std::string("--") + row.name);
        if (row.kind == ValueKind::Choice)
            choices.append("    ")
                .append(joined(spellings(row), " | "))
                .append(")\n        words=")
                .append(posixQuoted(row.choices))
                .append("\n        ;;\n");
    }
    for (const OptionRow& row : optionTable())
        if (row.letter != 0)
            options.push_back(std::string("-") + row.letter);

    std::string script = std::string("# bash completion for keswold-cli, ") + kWrittenBy;
    script += R"(_keswold_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev='' prefix='' words=''
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # --option=value is one word, or three where '=' breaks words.
    if [[ $cur == --*=* ]]; then
        prev=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
    elif [[ $cur == = && $prev == --* ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    case $prev in
    )";
    script += bashPattern(ValueKind::File);
    script += R"()
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    )";
    script += bashPattern(ValueKind::Text);
    script += R"()
        return
        ;;
    )";
    script += bashPattern(ValueKind::Layouts);
    // A list such as us,de(nodeadkeys): the entry after the last comma is
    // completed. Unquoted, a bracket must be escaped for the shell (a comma
    // need not); inside an opened quote it is taken as it stands. Bash shows
    // several candidates as they are given and puts in what they share, so
    // they are given bare, to be read without backslashes, unless what they
    // share holds a bracket.
    script += R"sh()
        local quote='' listed
        [[ $cur == [\'\"]* ]] && quote=${cur:0:1} cur=${cur:1}
        [[ $quote ]] || cur=${cur//\\/}
        listed=${cur%"${cur##*,}"}
        mapfile -t COMPREPLY < <(compgen -P "$listed" -W "$()sh";
    script += kLayoutNames;
    script += R"sh()" -- "${cur##*,}")
        local shared=${COMPREPLY[0]-} each quoted
        for each in "${COMPREPLY[@]}"; do
            while [[ ${each:0:${#shared}} != "$shared" ]]; do shared=${shared%?}; done
        done
        printf -v quoted %q "$shared"
        if [[ ! $quote ]] && { ((${#COMPREPLY[@]} == 1)) || [[ ${quoted//\\,/,} != "$shared" ]]; }; then
            for each in "${!COMPREPLY[@]}"; do
                printf -v quoted %q "${COMPREPLY[each]}"
                COMPREPLY[each]=${quoted//\\,/,}
            done
        fi
        [[ $prefix ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
        compopt -o nospace 2>/dev/null
        return
        ;;
)sh";
    script += choices;
    script += R"(    *)
        words=')" +
              joined(options, " ") +
              R"('
        ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    [[ $prefix ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
}
complete -F _keswold_cli keswold-cli
)";
    return script;
}

std::string zshCompletion() {
    std::string script = std::string("#compdef keswold-cli\n# zsh completion for keswold-cli, ") +
                         kWrittenBy + "_arguments -s -S :";
    for (const OptionRow& row : optionTable()) {
        // zsh reads a backslash, '[' or ']' in the explanation as its own.
        std::string explanation;
        for (const char c : description(row)) {
            if (c == '\\' || c == '[' || c == ']')
                explanation += '\\';
            explanation += c;
        }
        const std::string longForm = std::string("--") + row.name;
        const bool takesValue = row.kind != ValueKind::None;
        // -n+ and --count= take the value in the same word or the next.
        std::string rest = longForm + (takesValue ? "=" : "");
        std::string spec;
        if (row.letter != 0) {
            spec = posixQuoted(std::string("(-") + row.letter + " " + longForm + ")") + "{-" +
                   row.letter + (takesValue ? "+," : ",") + rest + "}";
            rest.clear();
        }
        rest += "[" + explanation + "]";
        if (takesValue) {
            rest.append(":").append(row.valueName).append(":");
            if (row.kind == ValueKind::File)
                rest += "_files";
            else if (row.kind == ValueKind::Choice)
                rest.append("(").append(row.choices).append(")");
            else if (row.kind == ValueKind::Layouts) // each entry of the list, after its commas
                rest.append("{_sequence compadd - ${(f)\"$(").append(kLayoutNames).append(")\"}}");
            else
                rest += " ";
        }
        script.append(" \\\n    ").append(spec).append(posixQuoted(rest));
    }
    return script + "\n";
}

std::string fishCompletion() {
    std::string script = std::string("# fish completion for keswold-cli, ") + kWrittenBy +
                         "complete -c keswold-cli -f\n";
    // The entries of a layout list so far stay before each name offered.
    script += R"fish(function __keswold_cli_layouts
    set -l listed (commandline -ct | string replace -r -- '^--[^=]*=' '' | string trim -c '\'"' |
        string replace -r -- '[^,]*$' '')
    for name in ()fish";
    script += kLayoutNames;
    script += R"fish()
        printf '%s%s\n' $listed $name
    end
end
)fish";
    const auto fishQuoted = [](std::string_view text) {
        std::string quoted = "'";
        for (const char c : text) {
            if (c == '\\' || c == '\'')
                quoted += '\\';
            quoted += c;
        }
        return quoted + "'";
    };
    for (const OptionRow& row : optionTable()) {
        script += "complete -c keswold-cli";
        if (row.letter != 0)
            script.append(" -s ").append(1, row.letter);
        script.append(" -l ").append(row.name);
        if (row.kind == ValueKind::File)
            script += " -r -F";
        else if (row.kind == ValueKind::Text)
            script += " -x";
        else if (row.kind == ValueKind::Choice)
            script.append(" -x -a ").append(fishQuoted(row.choices));
        else if (row.kind == ValueKind::Layouts)
            script += " -x -a '(__keswold_cli_layouts)'";
        script.append(" -d ").append(fishQuoted(description(row))).append("\n");
    }
    return script;
}

} // namespace keswold::cli
