#!/usr/bin/env bash
# Takes a picture of the running program under a virtual X display.
# Usage: scripts/screenshot.sh OUTPUT.png [program [args...]]
# Extra environment (QT_SCALE_FACTOR=2, ...) passes through; SCREEN_SIZE sets
# the virtual screen (default 1024x768, which is too small at scale 2).
set -euo pipefail
"$(dirname "$0")/install-deps.sh" xvfb imagemagick
out=$1; shift
program=("$@")
[ ${#program[@]} -eq 0 ] && program=("$(dirname "$0")/../build/keswold")
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 "${SCREEN_SIZE:-1024x768}x24" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb "${program[@]}" &
app=$!
sleep "${SCREENSHOT_DELAY:-2}"
DISPLAY=$display /usr/bin/import -window root "$out"
