#!/usr/bin/env bash
# Times two whole processes with hyperfine, each writing 32000 passwords of
# 99 letters and digits to a file: bench/batch_to_file and `pwgen -s`. Prints
# how many times faster the first is. Installs hyperfine and pwgen when they
# are missing (with sudo when not root) and builds in Release first.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for tool in hyperfine pwgen; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scripts/install-deps.sh
export KESWOLD_BUILD_DIR=${KESWOLD_BUILD_DIR:-build-release}
CMAKE_BUILD_TYPE=Release scripts/build.sh -DKESWOLD_BUILD_TESTS=OFF

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
keswold="$PWD/$KESWOLD_BUILD_DIR/bench/batch_to_file ULN 32000 99 $out/keswold.txt"
pwgen="pwgen -s -1 99 32000 > $out/pwgen.txt"

hyperfine --warmup 2 --min-runs 5 --export-json "$out/times.json" \
    -n keswold "$keswold" -n "pwgen -s" "$pwgen"

# The mean times, in the order the commands were given.
means=$(grep -o '"mean": *[0-9.eE+-]*' "$out/times.json" | sed 's/.*: *//')
echo "$means" | awk 'NR == 1 { k = $1 } NR == 2 { p = $1 }
    END { printf "keswold %.1f ms, pwgen -s %.1f ms: keswold is %.1f times faster (goal: at least 20)\n",
          k * 1000, p * 1000, p / k }'
