#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch folder and checks what a desktop finds
# there: the programs, a valid menu entry, a valid software-centre description
# that points at it, and the icon at every size it claims; and what Debian
# asks of a package: a manual page for every program, the copyright and the
# change history, compressed without a name or time stamp.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null

id=org.dunmarrow.keswold
share=$root/usr/share
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$root/usr/bin/keswold" ] || fail "no program in bin"
[ -x "$root/usr/bin/keswold-cli" ] || fail "no keswold-cli in bin"
[ "$("$root/usr/bin/keswold-cli" -n 3 -l 7 | wc -c)" -eq 24 ] || fail "the installed keswold-cli makes no batch"

# The shipped word list: the EFF large list, 7 776 distinct words of small
# letters (four with a hyphen), found by the installed program wherever the
# tree is installed.
words=$root/usr/share/keswold/eff_large_wordlist.txt
[ -f "$words" ] || fail "no word list in share/keswold"
[ "$(grep -cxE '[a-z]+(-[a-z]+)?' "$words")" -eq 7776 ] || fail "the word list holds other lines than 7776 words"
[ "$(sort -u "$words" | wc -l)" -eq 7776 ] || fail "the word list does not hold 7776 distinct words"
grep -qx abacus "$words" && grep -qx zoom "$words" || fail "the word list is not the EFF large list"
phrase=$("$root/usr/bin/keswold-cli" --passphrase -n 1 --entropy 2>"$root/told") || fail "the installed keswold-cli makes no passphrase"
grep -q '^keswold-cli: 6 words from 7772: 77.5 bits' "$root/told" || fail "the installed passphrase is not drawn from the shipped list: $(cat "$root/told")"
for word in ${phrase//-/ }; do
    grep -qx "$word" "$words" || fail "'$word' of '$phrase' is not in the list"
done

# An error or a warning fails; a hint is advice.
entry=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1) && ! grep -q ': warning: ' <<< "$entry" ||
    { echo "$entry" >&2; fail "the menu entry is not valid"; }
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the menu entry names another icon"
grep -qx "Exec=keswold" "$share/applications/$id.desktop" || fail "the menu entry starts another program"

# Software centres' own checks, at their strictest: not even an info or a
# pedantic note may be left. The homepage and screenshot are not fetched.
appstream_clean() {
    local notes
    notes=$(appstreamcli "$@" --pedantic --no-net 2>&1) || { echo "$notes" >&2; fail "appstreamcli $1 fails"; }
    if grep -q '^[EWIP]: ' <<< "$notes"; then
        echo "$notes" >&2
        fail "appstreamcli $1 has something to say"
    fi
}
appstream_clean validate "$share/metainfo/$id.metainfo.xml"
# The tree check also follows the description to its menu entry and icon.
appstream_clean validate-tree "$root"
# What the build wrote in: the version and date of the newest changelog entry,
# and both programs.
metainfo=$share/metainfo/$id.metainfo.xml
changelog=$(dirname "$0")/../packaging/changelog
version=$(sed -n '1s/^keswold (\([^)]*\)).*/\1/p' "$changelog")
# The day as the entry's trailer writes it ("Mon, 14 Dec 2026 06:09:47 +0000").
day=$(date -d "$(sed -n '0,/^ -- /s/^ -- .*>  [A-Za-z]*, \([0-9]* [A-Za-z]* [0-9]*\) .*/\1/p' "$changelog")" +%F)
grep -q "<release version=\"$version\" date=\"$day\"" "$metainfo" || fail "no release $version of $day in the metainfo"
[ "$(grep -c '<binary>keswold\(-cli\)\?</binary>' "$metainfo")" -eq 2 ] || fail "the metainfo does not name both programs"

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
# gzip -n leaves out the name (flag bit 3) and the time (bytes 4 to 7), so the
# same text always compresses to the same bytes.
check_gzip() {
    local b
    read -ra b < <(od -An -tu1 -N8 "$1")
    [ "${b[0]}" = 31 ] && [ "${b[1]}" = 139 ] || fail "$1 is not gzipped"
    [ $((b[3] & 8)) -eq 0 ] || fail "$1 holds the original file name"
    [ "${b[4]}${b[5]}${b[6]}${b[7]}" = 0000 ] || fail "$1 holds a time stamp"
    gzip -t "$1"
}
for program in "$root"/usr/bin/*; do
    page=$share/man/man1/$(basename "$program").1.gz
    [ -f "$page" ] || fail "no manual page for $(basename "$program")"
    check_gzip "$page"
    grep -q "^\.TH $(basename "$program" | tr a-z A-Z) 1 " <(zcat "$page") || fail "$page is not a section 1 page"
done
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$share/doc/keswold/copyright" || fail "no machine-readable copyright file"
check_gzip "$share/doc/keswold/changelog.gz"
echo "install tree OK"
