#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints, one a line, what bash's programmable completion offers for the last
# word of a command line, with bash-completion loaded and the command's
# completion found by bash-completion's own loader, as at an interactive
# prompt. The line is split into words as readline splits it ('=' is a word
# of its own).
# Usage: bash --norc --noprofile bash_candidates.sh 'command line'
set -u
source /usr/share/bash-completion/bash_completion
line=$1
command=${line%% *}
# The default completion (-D) is the loader; it finds the command's file.
loader=$(complete -p -D | sed -n 's/.* -F \([^ ]*\).*/\1/p')
"$loader" "$command" >/dev/null 2>&1
function=$(complete -p "$command" 2>/dev/null | sed -n 's/.* -F \([^ ]*\).*/\1/p')
[ -n "$function" ] || { echo "no completion for $command" >&2; exit 2; }
spaced=${line//=/ = }
read -ra COMP_WORDS <<<"$spaced"
[[ $spaced == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
COMPREPLY=()
"$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}"
