#!/usr/bin/env bash
# Times keswold-cli writing the slips of the largest batch (32767 passwords of
# 16 characters, with names and a note), and measures its peak memory with
# /usr/bin/time; then a batch an eighth as large, whose peak should be the
# same, since pages are written as they are made. Goals: at most 20 s and
# 40 MB for the largest. Builds in Release first; hyperfine when installed.
set -euo pipefail
cd "$(dirname "$0")/.."

export KESWOLD_BUILD_DIR=${KESWOLD_BUILD_DIR:-build-release}
CMAKE_BUILD_TYPE=Release scripts/build.sh --target keswold-cli -DKESWOLD_BUILD_TESTS=OFF
cli="$PWD/$KESWOLD_BUILD_DIR/keswold-cli"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
seq -f 'user%g' 1 32767 > "$out/names"
head -n 4096 "$out/names" > "$out/names-small"

# Seconds and peak resident kilobytes of one run.
measure() {
    /usr/bin/time -f '%e %M' -o "$out/time" "$cli" --names "$1" -l 16 --upper --lower --digits \
        --slip-note 'Change it at first login: ssh {name}@host' --paper a4 \
        -o "$out/passwords" --slips "$out/slips.pdf"
    awk -v n="$(wc -l < "$1")" -v bytes="$(stat -c %s "$out/slips.pdf")" \
        '{ printf "%5d slips: %6.2f s, peak %5.1f MB, PDF %5.1f MB\n", n, $1, $2 / 1024, bytes / 1048576 }' \
        "$out/time"
}
measure "$out/names-small"
measure "$out/names"

if command -v hyperfine > /dev/null; then
    hyperfine --warmup 1 --min-runs 3 \
        "$cli --names $out/names -l 16 --upper --lower --digits --paper a4 -o $out/p --slips $out/s.pdf"
fi
