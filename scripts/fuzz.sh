#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-fuzz and runs each of them for the
# given number of seconds (default 20):
#
#   bash scripts/fuzz.sh [seconds] [target...]
#
# Each target keeps its corpus in build-fuzz/corpus/<target>, so a later run
# goes on from there; an input that fails is written to
# build-fuzz/artifacts/<target>-crash-*, and the run fails. Replay one with
# build-fuzz/fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
# libclang-rt-dev follows the default clang of the release, as clang does.
scripts/install-deps.sh clang libclang-rt-dev

seconds=${1:-20}
shift || true
targets=("$@")

build_dir=build-fuzz
# Debug keeps asserts on; -O1 keeps the targets quick.
cmake -S . -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-O1" -DKESWOLD_BUILD_FUZZ=ON \
    -DKESWOLD_BUILD_TESTS=OFF -DKESWOLD_BUILD_BENCH=OFF >/dev/null
# fuzz/CMakeLists.txt lists the targets.
[ ${#targets[@]} -eq 0 ] && mapfile -t targets <"$build_dir/fuzz/targets.txt"
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0

mkdir -p "$build_dir/artifacts"
summary=()
for target in "${targets[@]}"; do
    corpus=$build_dir/corpus/$target
    log=$build_dir/$target.log
    mkdir -p "$corpus"
    dict=()
    case $target in
    read_number_fuzz | length_field_fuzz | generate_fuzz) dict=(-dict=fuzz/number.dict) ;;
    esac
    echo "== $target for ${seconds}s"
    # -timeout: an input that takes this long counts as a hang.
    if ! "$build_dir/fuzz/$target" "$corpus" "${dict[@]}" -max_total_time="$seconds" \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/$target-" \
        >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "$target FAILED (log: $log)"
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    time=$(sed -n 's/.*Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log")
    summary+=("$(printf '%-20s %10s runs in %s s, corpus %s inputs' "$target" "$runs" "${time:-?}" \
        "$(ls "$corpus" | wc -l)")")
done
printf '%s\n' "${summary[@]}"
