#!/usr/bin/env zsh
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints, one a line, what zsh's completion system offers for the end of a
# command line: an interactive zsh on a pseudo-terminal runs compinit with
# every folder of its own function path looked for under ROOT first (as if
# ROOT were /), the line is typed with a Tab after it, and every match the
# completion functions add is told as it is added.
# Usage: zsh -f zsh_candidates.zsh ROOT 'command line'
zmodload zsh/zpty || exit 3
zpty shell zsh -f -i
zpty -w shell "PROMPT=''; fpath=(${(q)1}\${^fpath} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell 'bindkey "^I" complete-word'
# Matches between \1 and \2, and \3 at the end: bytes the typed text itself
# does not hold, so its echo is never taken for an answer.
zpty -w shell 'compadd() {
    [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]] && { builtin compadd "$@"; return }
    local -a hits; builtin compadd -A hits "$@"
    local hit; for hit in $hits; do printf "\x01%s\x02\n" $hit; done >/dev/tty
    builtin compadd "$@"
}'
zpty -w shell 'comppostfuncs=(told); told() { printf "\x03\n" >/dev/tty; exit }'
zpty -w -n shell "$2"$'\t'
out= chunk=
for i in {1..200}; do # ten seconds at most
    if zpty -r -t shell chunk; then out+=$chunk; else sleep 0.05; fi
    [[ $out == *$'\x03'* ]] && break
done
zpty -d shell
[[ $out == *$'\x03'* ]] || { print -u2 "zsh completed nothing in ten seconds"; exit 2 }
print -r -- "$out" | tr -d '\r' | grep -ao $'\x01[^\x02]*\x02' | tr -d '\001\002'
exit 0
