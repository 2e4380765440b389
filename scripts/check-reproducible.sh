#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package twice from the same source, in two fresh folders
# at different paths, one after the other (so at different times, with files
# of different ages) and under different umasks, and checks that the two .deb
# files (keswold-cli's and the window's) are the same byte for byte. Prints
# each package's sha256; on a difference, what differs.
# The source is the checkout's committed tree plus any uncommitted changes to
# its files (new files count once committed), or the folder as it is when it
# is not a git checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "check-reproducible.sh: $*" >&2; exit 1; }

scripts/install-deps.sh
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(scripts/source-date-epoch.sh)}
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH"))"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes the source as a tar stream, its files dated now (tar -m on unpacking).
source_tar() {
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        local tree
        # A commit of the uncommitted changes, made without touching the
        # checkout; none when there are none.
        tree=$(git -c user.name=check -c user.email=check@localhost stash create)
        git archive "${tree:-HEAD}"
    else
        tar -c --exclude='./build*' --exclude=./.git .
    fi
}

# build_in FOLDER: unpacks the source into FOLDER/source, builds only what the
# package holds into FOLDER/build, and makes the package there.
build_in() {
    local dir=$1
    mkdir -p "$dir/source"
    source_tar | tar -x -m -C "$dir/source"
    cmake -S "$dir/source" -B "$dir/build" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
        -DKESWOLD_BUILD_TESTS=OFF -DKESWOLD_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir/build" -j"$(nproc)" >/dev/null
    # As scripts/package.sh (and dpkg-buildpackage) does: the modes of the
    # package's own members follow the umask.
    (cd "$dir/build" && umask 022 && cpack -G DEB >/dev/null)
}

start=$SECONDS
build_in "$work/first"
echo "First build: $((SECONDS - start)) s"
start=$SECONDS
(umask 027 && build_in "$work/the-second-build")
echo "Second build: $((SECONDS - start)) s"

# Both packages, keswold-cli and the window's.
debs=("$work"/first/build/*.deb)
[ ${#debs[@]} -eq 2 ] || fail "the first build made ${#debs[@]} packages, not 2"
differ=0
for one in "${debs[@]}"; do
    two=$work/the-second-build/build/$(basename "$one")
    [ -f "$two" ] || fail "the second build made no $(basename "$one")"
    sha256sum "$one" "$two" | sed "s|$work/||"
    if cmp -s "$one" "$two"; then
        echo "Reproducible: both builds gave the same $(basename "$one")"
        continue
    fi
    differ=1
    echo "The two $(basename "$one") differ:" >&2
    cmp "$one" "$two" >&2 || true
    diff <(dpkg-deb -c "$one") <(dpkg-deb -c "$two") >&2 || true
    diff <(dpkg-deb -I "$one") <(dpkg-deb -I "$two") >&2 || true
    rm -rf "$work/a" "$work/b"
    mkdir "$work/a" "$work/b"
    dpkg-deb -R "$one" "$work/a"
    dpkg-deb -R "$two" "$work/b"
    diff -rq "$work/a" "$work/b" | sed "s|$work/||g" >&2 || true
done
[ $differ -eq 0 ] || fail "the same source built twice gave different packages"
