#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times keswold-cli writing the slips of the largest batch (32767 passwords of
# 16 characters, with names, a title and a note), and measures its peak memory with
# /usr/bin/time; and a batch an eighth as large, whose peak is lower: it
# grows only by what the batch itself and cairo's index of the document's
# objects take, since pages are written as they are made. Goals: at most 20 s
# and 40 MB for the largest. On a shared machine the CPU time is the steadier
# figure: the QR codes are made on a second thread, so on two idle cores the
# time is a little over half of it. Builds in Release first; hyperfine runs
# the largest batch again when it is installed.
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
    /usr/bin/time -f '%e %M %U %S' -o "$out/time" "$cli" --names "$1" -l 16 --upper --lower --digits \
        --slip-title 'Your account' --slip-note 'Change it at first login: ssh {name}@host' --paper a4 \
        -o "$out/passwords" --slips "$out/slips.pdf"
    awk -v n="$(wc -l < "$1")" -v bytes="$(stat -c %s "$out/slips.pdf")" \
        '{ printf "%5d slips: %6.2f s (%.2f s of CPU), peak %5.1f MB, PDF %5.1f MB\n", n, $1, $3 + $4, $2 / 1024, bytes / 1048576 }' \
        "$out/time"
}
measure "$out/names-small"
measure "$out/names"

if command -v hyperfine > /dev/null; then
    hyperfine --warmup 1 --min-runs 3 \
        "$cli --names $out/names -l 16 --upper --lower --digits --paper a4 -o $out/p --slips $out/s.pdf"
fi
