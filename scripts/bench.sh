#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds in Release without the tests (into ./build-release, or
# $KESWOLD_BUILD_DIR) and runs every benchmark program. Arguments go to the
# timing benchmarks, after three repetitions (the ratios take the fastest
# one), e.g.
#   scripts/bench.sh --benchmark_filter=Numeric
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export KESWOLD_BUILD_DIR=${KESWOLD_BUILD_DIR:-build-release}
CMAKE_BUILD_TYPE=Release scripts/build.sh -DKESWOLD_BUILD_TESTS=OFF
bench=$KESWOLD_BUILD_DIR/bench

for program in batch_bench window_bench save_bench; do
    echo "== $program"
    "$bench/$program" --benchmark_repetitions=3 "$@"
done
# keswold-cli's hashing: interleaved, so that other load falls on both sides
# of each ratio alike. Its memory figures come from a process each.
echo "== hash_bench"
"$bench/hash_bench" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true "$@"
# One pass in a fresh process: a repetition would start from the memory
# that the one before left resident.
echo "== memory_bench"
"$bench/memory_bench"
# The slips PDF of the largest batch: its time and peak memory.
echo "== slips"
bash bench/slips.sh
