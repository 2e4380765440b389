#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# keswold-cli's completions in the real shells, installed by `cmake --install`
# under the package's prefix /usr and the default /usr/local, and found where
# each shell looks by default for that prefix: bash through bash-completion's
# loader, zsh through compinit on its own function path, fish through its own
# completion path. Each offers every option --help lists, the values of
# --format and --eol, the system's keyboard layouts for --typeable, and file
# names where a file is wanted.
# Usage: completion_test.sh BUILD_DIR
set -euo pipefail
support=$(cd "$(dirname "$0")/support" && pwd)
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/files/alps"
touch "$base/files/alpha.txt" "$base/files/beta.txt"
# Each shell's state goes into a scratch home; the session's own data folders
# are not the defaults this test is about.
export HOME=$base/home
unset XDG_DATA_DIRS XDG_DATA_HOME XDG_CONFIG_HOME BASH_COMPLETION_USER_DIR

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The candidates a shell offers for the end of a line, sorted on one line,
# with every place the shell looks by default looked for under $root as well
# (as if $root were /). A file is told by its last name, a value by itself
# and a layout by the entry after the list's last comma, as each shell shows
# them differently; bash's escapes before brackets are dropped.
candidates() {
    local shell=$1 line=$2
    # shellcheck disable=SC2016 # fish expands its $argv itself
    case $shell in
    bash) XDG_DATA_DIRS=$root/usr/local/share:$root/usr/share \
        bash --norc --noprofile "$support/bash_candidates.sh" "$line" ;;
    zsh) zsh -f "$support/zsh_candidates.zsh" "$root" "$line" ;;
    fish) fish -c 'set -p fish_complete_path $argv[1]$fish_complete_path; complete -C $argv[2]' \
        "$root" "$line" | cut -f1 ;;
    esac | sed 's:/$::; s:.*/::; s/^--[a-z0-9-]*=//; s/.*,//; s/\\//g' | sort -u | paste -sd' ' -
}

for prefix in /usr/local /usr; do
    root=$base/root$prefix
    DESTDIR=$root cmake --install "$1" --prefix "$prefix" >/dev/null
    # fish finds a command's completions only for a command on the PATH.
    PATH=$root$prefix/bin:$PATH
    # A cross-built keswold-cli runs through the emulator the tests run under,
    # if this machine needs one (KESWOLD_TEST_EMULATOR, set by ctest): the
    # shells then find, under its name, a script that starts it so.
    if [ -n "${KESWOLD_TEST_EMULATOR:-}" ]; then
        mkdir -p "$base/emulated$prefix"
        printf '#!/bin/sh\nexec %s %q "$@"\n' "$KESWOLD_TEST_EMULATOR" \
            "$root$prefix/bin/keswold-cli" >"$base/emulated$prefix/keswold-cli"
        chmod +x "$base/emulated$prefix/keswold-cli"
        PATH=$base/emulated$prefix:$PATH
    fi
    options=$(keswold-cli --help | grep -oE '^(  -[a-z], |      )--[a-z0-9-]+' |
        grep -oE -- '--[a-z0-9-]+' | sort | paste -sd' ' -)
    [ -n "$options" ] || fail "--help lists no options"
    layouts=$(keswold-cli --list-typeable-layouts)
    grep -qx 'de(nodeadkeys)' <<<"$layouts" || fail "no de(nodeadkeys) among the layouts"
    u_layouts=$(grep '^u' <<<"$layouts" | sort -u | paste -sd' ' -)

    # shell(s) | line | what is offered
    cases=("bash zsh fish|keswold-cli --for|--format")
    if [ $prefix = /usr/local ]; then # the whole table once
        cases+=(
            "bash zsh fish|keswold-cli --|$options"
            "bash zsh fish|keswold-cli -n 3 --format |chpasswd cloud-init csv htpasswd json ldif plain postgres"
            "bash zsh fish|keswold-cli --format json --eol=|crlf lf"
            "bash zsh fish|keswold-cli -o $base/files/al|alpha.txt alps"
            "bash zsh fish|keswold-cli --names $base/files/b|beta.txt"
            "bash zsh fish|keswold-cli --count |"
            "bash zsh fish|keswold-cli --typeable 'us,de(nod|de(nodeadkeys)"
            "bash zsh fish|keswold-cli -n 2 --typeable gb,u|$u_layouts"
            "bash zsh fish|keswold-cli --typeable xx|"
            "bash|keswold-cli --typeable=us,de\\(nod|de(nodeadkeys)"
            "bash|keswold-cli --form c|chpasswd cloud-init csv"
            "bash zsh fish|keswold-cli --hash s|scram-sha-256 sha256crypt sha512crypt"
            "bash|keswold-cli --output=$base/files/alp|alpha.txt alps"
        )
    fi
    for c in "${cases[@]}"; do
        IFS='|' read -r shells line expected <<<"$c"
        for shell in $shells; do
            got=$(candidates "$shell" "$line") || fail "$shell could not complete '$line'"
            [ "$got" = "$expected" ] ||
                fail "prefix $prefix, $shell, '$line': offered '$got', not '$expected'"
        done
    done
done

# What bash puts on the line for a layout list, unquoted: one layout with its
# brackets escaped and the comma bare; several shown as they are named.
bash_offers() {
    XDG_DATA_DIRS=$root/usr/share bash --norc --noprofile "$support/bash_candidates.sh" "$1"
}
got=$(bash_offers 'keswold-cli --typeable us,de\(nodeadk')
[ "$got" = 'us,de\(nodeadkeys\)' ] || fail "bash puts in '$got' for us,de\\(nodeadk"
got=$(bash_offers 'keswold-cli --typeable gb,u')
if ! grep -qx 'gb,us' <<<"$got" || ! grep -qx 'gb,us(dvorak)' <<<"$got" || [[ $got == *\\* ]]; then
    fail "bash lists gb,u as '$(head -c 300 <<<"$got")'"
fi

# The descriptions beside --no-lookalikes and --exclude go on past the ';'
# they hold as a character or inside brackets, to the end of their help.
zsh_file=$root/usr/share/zsh/vendor-completions/_keswold-cli
for c in "no-lookalikes|or an ASCII mark" "exclude|as the window shows it)"; do
    IFS='|' read -r option end <<<"$c"
    got=$(fish -c 'set -p fish_complete_path $argv[1]$fish_complete_path; complete -C $argv[2]' \
        "$root" "keswold-cli --$option" | grep -- "^--$option	" | cut -f2)
    [[ $got == *"$end" ]] || fail "fish describes --$option as '$got'"
    grep -F -- "--$option" "$zsh_file" | grep -qF -- "$end]" ||
        fail "zsh's description of --$option does not end with '$end'"
done
[ $failed -eq 0 ] && echo "completions OK in bash, zsh and fish"
exit $failed
