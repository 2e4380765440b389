#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the part without the window (the core, keswold-cli and their
# tests) for arm64, runs its tests under qemu-user, checks that the arm64
# keswold-cli is hardened as Debian builds arm64 programs (branch protection
# included), and checks that seeded batches of the arm64 keswold-cli are the
# same, byte for byte, as those of this machine's own build. Installs what it
# needs (scripts/install-deps.sh --arm64). Builds into build-arm64 and
# build-host-cli (or $KESWOLD_ARM64_DIR and $KESWOLD_HOST_CLI_DIR).
#
# The tests run through the kernel where it starts arm64 programs itself
# (binfmt_misc, registered here when it is mounted and this is root);
# otherwise ctest runs each test program through qemu-aarch64-static, and the
# tests start the programs they run through it too. qemu is run without -L:
# the arm64 libraries are where the arm64 loader looks (multiarch).
set -euo pipefail
cd "$(dirname "$0")/.."
arm64_dir=${KESWOLD_ARM64_DIR:-build-arm64}
host_dir=${KESWOLD_HOST_CLI_DIR:-build-host-cli}
jobs=${KESWOLD_ARM64_JOBS:-2}
fail() { echo "test-arm64.sh: $*" >&2; exit 1; }
start=$SECONDS

scripts/install-deps.sh --arm64
qemu=/usr/bin/qemu-aarch64-static

# Can the kernel start an arm64 program? A tiny one, tried.
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
echo 'int main() { return 0; }' > "$probe_dir/probe.c"
aarch64-linux-gnu-gcc -o "$probe_dir/probe" "$probe_dir/probe.c"
binfmt=/proc/sys/fs/binfmt_misc
if ! "$probe_dir/probe" 2>/dev/null && [ -w "$binfmt/register" ] && [ ! -e "$binfmt/qemu-aarch64" ]; then
    # As qemu-user-static registers it: arm64 ELF programs, the emulator
    # opened now (F), so that it works in chroots and containers too.
    magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":qemu-aarch64:M::$magic:$mask:$qemu:OCF" > "$binfmt/register" 2>/dev/null || true
fi
emulator=()
if "$probe_dir/probe" 2>/dev/null; then
    echo "arm64 programs start through the kernel (binfmt_misc)"
    emulator_option=-UCMAKE_CROSSCOMPILING_EMULATOR
else
    echo "arm64 programs start through $qemu (no binfmt_misc here)"
    emulator=("$qemu")
    emulator_option=-DCMAKE_CROSSCOMPILING_EMULATOR=$qemu
fi

# This machine's own keswold-cli, to compare the batches with.
cmake -S . -B "$host_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESWOLD_BUILD_WINDOW=OFF \
    -DKESWOLD_BUILD_TESTS=OFF -DKESWOLD_BUILD_BENCH=OFF >/dev/null
cmake --build "$host_dir" -j"$jobs" --target keswold-cli >/dev/null

# The arm64 build: no window, no benchmarks; only the tests and what they run.
cmake -S . -B "$arm64_dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESWOLD_BUILD_WINDOW=OFF -DKESWOLD_BUILD_BENCH=OFF \
    "$emulator_option" >/dev/null
cmake --build "$arm64_dir" -j"$jobs" >/dev/null
readelf -hW "$arm64_dir/keswold-cli" | grep -E "Class|Machine"
echo "Built for arm64: $((SECONDS - start)) s"

scripts/check-hardening.sh "$arm64_dir/keswold-cli"

ctest --test-dir "$arm64_dir" -j"$jobs" --output-on-failure
echo "Tests under qemu-user: $((SECONDS - start)) s"

# Seeded batches, arm64 against this machine's, byte for byte: the largest
# batch, every character, each policy, the layouts' common characters, and
# the formats with names.
names=$probe_dir/names.txt
printf 'alice\nbob\ncarol\ndave\n' > "$names"
option_sets=(
    "--seed 12 -n 32000 -l 99 --upper --lower --digits"
    "--seed 7 -n 500 -l 64 --all"
    "--seed 1.7976931348623157e+308 -n 300 -l 99 --symbols --extended"
    "--seed 5 -n 400 -l 20 --upper --lower --digits --symbols --each-class --min-digits 3 --no-lookalikes"
    "--seed 9 -n 300 --bits 80 --upper --lower --exclude aeiou --min-symbols 1"
    "--seed 3 -n 200 -l 20 --upper --lower --digits --typeable us,de --entropy"
    "--seed 13 -n 300 --bits 70 --upper --lower --digits --first upper --last lower --max-repeat 2 --no-sequence 3"
    "--seed 14 -n 300 -l 12 --upper --digits --min-digits 4 --max-repeat 1"
    "--seed 11 --names $names --format json --all -l 30"
    "--seed 11 --names $names --format csv --upper --digits -l 12"
)
compared=0
for options in "${option_sets[@]}"; do
    # shellcheck disable=SC2086 # each set is split into its words
    "$host_dir/keswold-cli" $options -o "$probe_dir/host.out"
    # shellcheck disable=SC2086
    "${emulator[@]}" "$arm64_dir/keswold-cli" $options -o "$probe_dir/arm64.out"
    cmp "$probe_dir/host.out" "$probe_dir/arm64.out" ||
        fail "the arm64 batch differs from this machine's for: $options"
    echo "same batch ($(stat -c %s "$probe_dir/host.out") bytes): $options"
    compared=$((compared + 1))
done
echo "arm64: tests passed, $compared seeded batches the same as on $(uname -m); $((SECONDS - start)) s"
