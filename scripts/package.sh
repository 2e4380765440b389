#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two Debian packages, keswold-cli (the command, for servers too)
# and keswold (the window, which depends on it), and checks them: lintian
# finds no error or warning, every program was built hardened, keswold-cli
# depends on no graphical library, and no file is in both. Then installs
# keswold-cli alone and runs it, installs the window beside it and starts it
# (from its menu entry), checks that the menu entry, icons and manual pages
# are in place, and removes both again.
# Leaves build/keswold_<version>_<arch>.deb and build/keswold-cli_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KESWOLD_BUILD_DIR:-build}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
fail() { echo "package.sh: $*" >&2; exit 1; }

# Removing the packages at the end must not take away a copy the user chose
# to install.
for package in keswold keswold-cli; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        fail "$package is installed on this machine already; remove it first (apt-get remove $package)"
    fi
done

scripts/install-deps.sh
# Dates in the package (and in the pictures compiled into the program) are the
# source's, not the build's, so the same source gives the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(scripts/source-date-epoch.sh)}
scripts/build.sh
rm -f "$build"/keswold_*.deb "$build"/keswold-cli_*.deb
# The modes of the package's own members (debian-binary, control and data)
# follow the umask; Debian's builds use 022, and so does this one.
(cd "$build" && umask 022 && cpack -G DEB >/dev/null)
found=("$build"/keswold_*.deb)
window=$(realpath "${found[0]}")
found=("$build"/keswold-cli_*.deb)
cli=$(realpath "${found[0]}")
[ -f "$window" ] && [ -f "$cli" ] || fail "cpack did not make both packages"
echo "Built $cli"
echo "Built $window"

version=$(dpkg-deb -f "$window" Version)
[ "$(dpkg-deb -f "$cli" Version)" = "$version" ] || fail "the two packages have different versions"
cli_depends=$(dpkg-deb -f "$cli" Depends)
window_depends=$(dpkg-deb -f "$window" Depends)
echo "keswold-cli Depends: $cli_depends"
echo "keswold Depends: $window_depends"
grep -q libsodium <<< "$cli_depends" || fail "keswold-cli does not depend on libsodium"
# A server gets no toolkit, no X and no Wayland with the command.
if grep -Eio 'qt[0-9]|libx11|libxcb|libxext|libxrender|wayland|libgl[0-9x]|libegl|libopengl|libcanberra|fonts-' \
    <<< "$cli_depends"; then
    fail "keswold-cli depends on a graphical library"
fi
grep -q "keswold-cli (= $version)" <<< "$window_depends" ||
    fail "keswold does not depend on keswold-cli of its own version"
for needed in libqt6widgets6 fonts-ocr-a fonts-dejavu-core; do
    grep -q "$needed" <<< "$window_depends" || fail "keswold does not depend on $needed"
done
# Opened by keswold-cli for one option, so no NEEDED entry names them.
recommends=$(dpkg-deb -f "$cli" Recommends)
echo "keswold-cli Recommends: $recommends"
for wanted in libxkbcommon0 libxkbregistry0 libcairo2 libqrencode4 libssl3 libunistring5 \
    libunistring2 fonts-dejavu-core; do
    grep -q "$wanted" <<< "$recommends" || fail "keswold-cli does not recommend $wanted"
done
grep -q libcrypt1 <<< "$cli_depends" || fail "keswold-cli does not depend on libcrypt1"
# Folders may be shared (usr/bin); files may not.
both=$(comm -12 <(dpkg-deb -c "$cli" | awk '$1 !~ /^d/ { print $6 }' | sort) \
    <(dpkg-deb -c "$window" | awk '$1 !~ /^d/ { print $6 }' | sort))
[ -z "$both" ] || fail "files in both packages: $both"

installed=()
unpacked=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ ${#installed[@]} -gt 0 ] &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq "${installed[@]}" >/dev/null
    rm -rf "$unpacked"
    return 0
}
trap cleanup EXIT

# Every program the packages install, whatever its name.
dpkg-deb -x "$cli" "$unpacked"
dpkg-deb -x "$window" "$unpacked"
programs=()
for file in "$unpacked"/usr/bin/*; do
    if [ "$(head -c4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then programs+=("$file"); fi
done
[ ${#programs[@]} -eq 2 ] || fail "the packages install ${#programs[@]} programs, not 2"
scripts/check-hardening.sh "${programs[@]}"

# Informational tags are shown too, but only errors and warnings fail.
for deb in "$cli" "$window"; do
    lintian --pedantic --display-info --fail-on error,warning "$deb" ||
        fail "lintian finds errors or warnings in $(basename "$deb")"
done
echo "lintian: no errors or warnings"

# The command alone, as on a server.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$cli" >/dev/null
installed=(keswold-cli)
for file in /usr/bin/keswold-cli /usr/share/man/man1/keswold-cli.1.gz \
    /usr/share/doc/keswold-cli/copyright /usr/share/doc/keswold-cli/changelog.gz; do
    [ -f "$file" ] || fail "$file is missing after installing keswold-cli"
done
[ ! -e /usr/bin/keswold ] || fail "keswold-cli installed the window"
(cd / && /usr/bin/keswold-cli --version && /usr/bin/keswold-cli -n 2 --digits >/dev/null) ||
    fail "the installed keswold-cli does not run"
# Passphrases from the shipped list: the EFF large list's 7 776 distinct
# words, less the four holding the separator.
[ "$(sort -u /usr/share/keswold/eff_large_wordlist.txt | wc -l)" -eq 7776 ] ||
    fail "the installed word list does not hold 7776 distinct words"
told=$(cd / && /usr/bin/keswold-cli --passphrase -n 1 --entropy 2>&1 >/dev/null) &&
    grep -q '6 words from 7772: 77.5 bits' <<< "$told" ||
    fail "the installed keswold-cli makes no passphrase from the shipped list: $told"

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$window" >/dev/null
installed=(keswold keswold-cli)
id=org.dunmarrow.keswold
for file in /usr/bin/keswold /usr/share/man/man1/keswold.1.gz \
    /usr/share/doc/keswold/copyright \
    /usr/share/applications/$id.desktop \
    /usr/share/metainfo/$id.metainfo.xml \
    /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png \
    /usr/share/icons/hicolor/scalable/apps/$id.svg; do
    [ -f "$file" ] || fail "$file is missing after installing"
done
desktop-file-validate /usr/share/applications/$id.desktop
# The software centres' check of the installed description, at its strictest:
# not even a pedantic note.
notes=$(appstreamcli validate --pedantic --no-net /usr/share/metainfo/$id.metainfo.xml 2>&1) &&
    ! grep -q '^[EWIP]: ' <<< "$notes" || { echo "$notes" >&2; fail "appstreamcli finds fault with the installed metainfo"; }
echo "appstreamcli validate --pedantic: $notes"

# Started from the menu entry's command; still running after two seconds
# means it came up and is waiting for the user.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/$id.desktop)
(cd / && QT_QPA_PLATFORM=offscreen exec $exec_line) &
app=$!
sleep 2
kill -0 "$app" 2>/dev/null || fail "the installed program did not stay up"
kill "$app"
wait "$app" 2>/dev/null || true
app=""

# The window goes, the command stays; then the command goes too.
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq keswold >/dev/null
installed=(keswold-cli)
[ ! -e /usr/bin/keswold ] || fail "the window is still in /usr/bin after removing keswold"
[ ! -e /usr/share/applications/$id.desktop ] || fail "the menu entry is still there after removing"
(cd / && /usr/bin/keswold-cli -n 1 >/dev/null) || fail "keswold-cli does not run once the window is removed"
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq keswold-cli >/dev/null
installed=()
[ ! -e /usr/bin/keswold-cli ] || fail "keswold-cli is still in /usr/bin after removing"
echo "Packages OK: keswold-cli installed alone and run, keswold beside it and started, both removed"
