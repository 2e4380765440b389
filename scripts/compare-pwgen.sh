#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times three whole processes with hyperfine, each writing the largest batch
# of letters and digits (32000 passwords of 99 characters) to a file:
# keswold-cli, `pwgen -s`, and `head` copying as many bytes from
# /dev/urandom, the cost of merely moving that much randomness into a file.
# Prints the ratios beside their goals. Installs hyperfine and pwgen when they
# are missing (with sudo when not root) and builds in Release first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh hyperfine pwgen
export KESWOLD_BUILD_DIR=${KESWOLD_BUILD_DIR:-build-release}
CMAKE_BUILD_TYPE=Release scripts/build.sh -DKESWOLD_BUILD_TESTS=OFF -DKESWOLD_BUILD_BENCH=OFF

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
keswold="$PWD/$KESWOLD_BUILD_DIR/keswold-cli -n 32000 -l 99 --upper --lower --digits -o $out/keswold.txt"
pwgen="pwgen -s -1 99 32000 > $out/pwgen.txt"
head="head -c 3200000 /dev/urandom > $out/head.txt" # 32000 lines of 99 and LF

hyperfine --warmup 3 --min-runs 10 --export-json "$out/times.json" \
    -n keswold-cli "$keswold" -n "pwgen -s" "$pwgen" -n head "$head"

# The median times, in the order the commands were given.
medians=$(grep -o '"median": *[0-9.eE+-]*' "$out/times.json" | sed 's/.*: *//')
echo "$medians" | awk 'NR == 1 { k = $1 } NR == 2 { p = $1 } NR == 3 { h = $1 }
    END { printf "medians: keswold-cli %.1f ms, pwgen -s %.1f ms, head %.1f ms\n", k * 1000, p * 1000, h * 1000
          printf "keswold-cli is %.0f times as fast as pwgen -s (goal: at least 60)\n", p / k
          printf "keswold-cli takes %.2f times as long as head (goal: at most 1)\n", k / h }'
