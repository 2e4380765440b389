#!/usr/bin/env bash
# keswold-cli's completions in the real shells, installed by `cmake --install`
# and found where each shell looks: bash through bash-completion's loader, zsh
# through compinit on its function path, fish through its vendor folder. Each
# offers every option --help lists, the values of --format and --eol, and
# file names where a file is wanted.
# Usage: completion_test.sh BUILD_DIR
set -euo pipefail
support=$(cd "$(dirname "$0")/support" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$1" --prefix "$root/usr" >/dev/null
share=$root/usr/share
# fish finds a command's completions only for a command on the PATH; its
# state goes into a scratch home.
export PATH=$root/usr/bin:$PATH XDG_DATA_DIRS=$share:/usr/share HOME=$root/home
mkdir -p "$HOME" "$root/files/alps"
touch "$root/files/alpha.txt" "$root/files/beta.txt"

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

bash_file=$(pkg-config --define-variable=datadir="$share" --variable=completionsdir bash-completion)/keswold-cli
for file in "$bash_file" "$share/zsh/vendor-completions/_keswold-cli" \
    "$share/fish/vendor_completions.d/keswold-cli.fish"; do
    [ -f "$file" ] || fail "nothing installed at $file"
done

# The candidates a shell offers for the end of a line, sorted on one line. A
# file is told by its last name, and a value by itself, as each shell shows
# them differently.
candidates() {
    local shell=$1 line=$2
    # shellcheck disable=SC2016 # fish expands its $argv itself
    case $shell in
    bash) bash --norc --noprofile "$support/bash_candidates.sh" "$line" ;;
    zsh) zsh -f "$support/zsh_candidates.zsh" "$share/zsh/vendor-completions" "$line" ;;
    fish) fish -c 'complete -C $argv[1]' "$line" | cut -f1 ;;
    esac | sed 's:/$::; s:.*/::; s/^--[a-z0-9-]*=//' | sort -u | paste -sd' ' -
}

# A cross-built keswold-cli runs through the emulator the tests run under, if
# this machine needs one (KESWOLD_TEST_EMULATOR, set by ctest).
options=$(${KESWOLD_TEST_EMULATOR:-} "$root/usr/bin/keswold-cli" --help | grep -oE '^  (-[a-z], )? *--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+' |
    sort | paste -sd' ' -)
[ -n "$options" ] || fail "--help lists no options"

# shell(s) | line | what is offered
cases=(
    "bash zsh fish|keswold-cli --|$options"
    "bash zsh fish|keswold-cli --for|--format"
    "bash zsh fish|keswold-cli -n 3 --format |chpasswd csv json plain"
    "bash zsh fish|keswold-cli --format json --eol=|crlf lf"
    "bash zsh fish|keswold-cli -o $root/files/al|alpha.txt alps"
    "bash zsh fish|keswold-cli --names $root/files/b|beta.txt"
    "bash zsh fish|keswold-cli --count |"
    "bash|keswold-cli --form c|chpasswd csv"
    "bash|keswold-cli --output=$root/files/alp|alpha.txt alps"
)
for c in "${cases[@]}"; do
    IFS='|' read -r shells line expected <<<"$c"
    for shell in $shells; do
        got=$(candidates "$shell" "$line") || fail "$shell could not complete '$line'"
        [ "$got" = "$expected" ] || fail "$shell, '$line': offered '$got', not '$expected'"
    done
done
[ $failed -eq 0 ] && echo "completions OK in bash, zsh and fish"
exit $failed
