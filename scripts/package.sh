#!/usr/bin/env bash
# Builds the Debian package, checks that lintian finds no error or warning in
# it and that every program in it was built hardened, installs it on this
# machine with apt-get, checks that the installed program starts and that its
# menu entry, icons and manual page are in place, and removes it again.
# Leaves build/keswold_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KESWOLD_BUILD_DIR:-build}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
fail() { echo "package.sh: $*" >&2; exit 1; }

# Removing the package at the end must not take away a copy the user chose to
# install.
if dpkg-query -W -f='${Status}' keswold 2>/dev/null | grep -q "install ok installed"; then
    fail "keswold is installed on this machine already; remove it first (apt-get remove keswold)"
fi

scripts/install-deps.sh
# Dates in the package (and in the pictures compiled into the program) are the
# source's, not the build's, so the same source gives the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(scripts/source-date-epoch.sh)}
scripts/build.sh
rm -f "$build"/keswold_*.deb
# The modes of the package's own members (debian-binary, control and data)
# follow the umask; Debian's builds use 022, and so does this one.
(cd "$build" && umask 022 && cpack -G DEB >/dev/null)
debs=("$build"/keswold_*.deb)
deb=$(realpath "${debs[0]}")
echo "Built $deb"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libsodium fonts-ocr-a fonts-dejavu-core; do
    grep -q "$needed" <<< "$depends" || fail "the package does not depend on $needed"
done
# Opened by keswold-cli for one option, so no NEEDED entry names them.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
for wanted in libxkbcommon0 libxkbregistry0; do
    grep -q "$wanted" <<< "$recommends" || fail "the package does not recommend $wanted"
done

installed=0
unpacked=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ "$installed" -eq 1 ] && DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq keswold >/dev/null
    rm -rf "$unpacked"
    return 0
}
trap cleanup EXIT

# Every program the package installs, whatever its name.
dpkg-deb -x "$deb" "$unpacked"
programs=()
for file in "$unpacked"/usr/bin/*; do
    if [ "$(head -c4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then programs+=("$file"); fi
done
[ ${#programs[@]} -gt 0 ] || fail "the package installs no program"
scripts/check-hardening.sh "${programs[@]}"

# Informational tags are shown too, but only errors and warnings fail.
lintian --pedantic --display-info --fail-on error,warning "$deb" ||
    fail "lintian finds errors or warnings in the package"
echo "lintian: no errors or warnings"

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null
installed=1

id=org.dunmarrow.keswold
for file in /usr/bin/keswold /usr/bin/keswold-cli \
    /usr/share/man/man1/keswold.1.gz /usr/share/man/man1/keswold-cli.1.gz \
    /usr/share/doc/keswold/copyright /usr/share/keswold/eff_large_wordlist.txt \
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
(cd / && /usr/bin/keswold-cli --version && /usr/bin/keswold-cli -n 2 --digits >/dev/null) ||
    fail "the installed keswold-cli does not run"
# Passphrases from the shipped list: the EFF large list's 7 776 distinct
# words, less the four holding the separator.
[ "$(sort -u /usr/share/keswold/eff_large_wordlist.txt | wc -l)" -eq 7776 ] ||
    fail "the installed word list does not hold 7776 distinct words"
told=$(cd / && /usr/bin/keswold-cli --passphrase -n 1 --entropy 2>&1 >/dev/null) &&
    grep -q '6 words from 7772: 77.5 bits' <<< "$told" ||
    fail "the installed keswold-cli makes no passphrase from the shipped list: $told"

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

DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq keswold >/dev/null
installed=0
[ ! -e /usr/bin/keswold ] && [ ! -e /usr/bin/keswold-cli ] || fail "a program is still in /usr/bin after removing"
[ ! -e /usr/share/applications/$id.desktop ] || fail "the menu entry is still there after removing"
echo "Package OK: installed, started, removed"
