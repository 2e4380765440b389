#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times keswold-cli against what a program can do at best, side by side in
# one hyperfine run, and prints the ratios beside their goals:
#   - one password to a file, against an empty C++ program linked with
#     libsodium and libstdc++ (built here): the start-up floor;
#   - the largest batch of letters and digits (32000 passwords of 99
#     characters) to a file, against `head` copying as many bytes from
#     /dev/urandom into a file;
#   - both again on one processor (taskset -c 0);
#   - both again without the save, to standard output thrown away: a file is
#     synced to disk, then its folder, before keswold-cli says it is saved,
#     which neither comparison does, and these rows show what that costs.
# Builds keswold-cli in Release first; KESWOLD_CLI=path times another build
# instead (an older one, to compare). Arguments go to hyperfine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh hyperfine
if [ -z "${KESWOLD_CLI:-}" ]; then
    export KESWOLD_BUILD_DIR=${KESWOLD_BUILD_DIR:-build-release}
    CMAKE_BUILD_TYPE=Release scripts/build.sh --target keswold-cli -DKESWOLD_BUILD_TESTS=OFF \
        -DKESWOLD_BUILD_BENCH=OFF
    KESWOLD_CLI=$PWD/$KESWOLD_BUILD_DIR/keswold-cli
fi
cli=$(realpath "$KESWOLD_CLI")

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The floor: nothing but loading and relocating the libraries keswold-cli
# cannot start without, bound at start-up as keswold-cli's are.
echo 'int main() { return 0; }' > "$out/empty.cpp"
# shellcheck disable=SC2046 # pkg-config's flags are words
c++ -O2 "$out/empty.cpp" -o "$out/empty" -Wl,--no-as-needed -Wl,-z,relro,-z,now \
    $(pkg-config --libs libsodium)

one="$cli -n 1 -l 8 -o $out/one.txt"
empty="$out/empty"
batch="$cli -n 32000 -l 99 --upper --lower --digits -o $out/batch.txt"
head="head -c 3232000 /dev/urandom > $out/head.txt"
one_core="taskset -c 0"
unsaved_one="$cli -n 1 -l 8 > /dev/null"
unsaved_batch="$cli -n 32000 -l 99 --upper --lower --digits > /dev/null"

hyperfine --warmup 3 --min-runs 20 --export-json "$out/times.json" "$@" \
    -n one "$one" -n empty "$empty" -n batch "$batch" -n head "$head" \
    -n one-core-one "$one_core $one" -n one-core-empty "$one_core $empty" \
    -n one-core-batch "$one_core $batch" -n one-core-head "$one_core $head" \
    -n unsaved-one "$unsaved_one" -n unsaved-batch "$unsaved_batch"

python3 - "$out/times.json" <<'EOF'
import json, sys

median = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
rows = [
    ("one password / empty program", "one", "empty", "at most 1.2"),
    ("largest batch / head -c", "batch", "head", "at most 0.7"),
    ("one core: one password / empty program", "one-core-one", "one-core-empty", "no slower than before"),
    ("one core: largest batch / head -c", "one-core-batch", "one-core-head", "no slower than before"),
    ("unsaved: one password / empty program", "unsaved-one", "empty", "none; beside the rows above, it shows the save's share"),
    ("unsaved: largest batch / head -c", "unsaved-batch", "head", "none; beside the rows above, it shows the save's share"),
]
for what, top, bottom, goal in rows:
    print("%-44s %6.1f ms / %6.1f ms = %.2f (goal: %s)"
          % (what, median[top] * 1e3, median[bottom] * 1e3, median[top] / median[bottom], goal))
EOF
