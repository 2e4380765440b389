#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into ./build (or $KESWOLD_BUILD_DIR), the tests and
# benchmarks included unless the arguments, which go to cmake, say otherwise.
# A leading `--target NAME` builds only that target.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KESWOLD_BUILD_DIR:-build}
target=()
if [ "${1:-}" = --target ]; then
    target=(--target "$2")
    shift 2
fi
# Said every time: cmake keeps an option from one run to the next, so a
# build without the tests (scripts/run.sh) would otherwise stick.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
    -DKESWOLD_BUILD_TESTS=ON -DKESWOLD_BUILD_BENCH=ON "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" "${target[@]}"
