#!/usr/bin/env bash
# Installs the build into a scratch folder and checks what a desktop finds
# there: the programs, a valid menu entry, a valid software-centre description
# that points at it, and the icon at every size it claims.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null

id=org.dunmarrow.Keswold
share=$root/usr/share
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$root/usr/bin/keswold" ] || fail "no program in bin"
[ -x "$root/usr/bin/keswold-cli" ] || fail "no keswold-cli in bin"
[ "$("$root/usr/bin/keswold-cli" -n 3 -l 7 | wc -c)" -eq 24 ] || fail "the installed keswold-cli makes no batch"

desktop-file-validate "$share/applications/$id.desktop"
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the menu entry names another icon"
grep -qx "Exec=keswold" "$share/applications/$id.desktop" || fail "the menu entry starts another program"

appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
# The tree check also follows the description to its menu entry.
appstreamcli validate-tree --no-net "$root"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
    local b
    read -ra b < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
for size in 16 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/$id.png
    [ -f "$icon" ] || fail "no $size px icon"
    [ "$(png_size "$icon")" = "${size}x$size" ] || fail "$icon is $(png_size "$icon")"
done
grep -q "<svg" "$share/icons/hicolor/scalable/apps/$id.svg" || fail "no scalable icon"
echo "install tree OK"
