#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (into ./build-asan, or $KESWOLD_ASAN_BUILD_DIR)
# and runs every test there. Any report, leaks included, fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build_dir=${KESWOLD_ASAN_BUILD_DIR:-build-asan}
# -O1 keeps the tests quick and the stacks readable; Debug keeps Qt's asserts on.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DKESWOLD_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_EXE_LINKER_FLAGS="" \
    -DKESWOLD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

suppressions=$PWD/scripts/lsan-suppressions.txt
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
