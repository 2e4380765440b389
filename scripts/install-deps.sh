#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian/Ubuntu packages that building, testing, packaging and
# running need, skipping any that are already there. Extra package names given
# as arguments are installed too (scripts/fuzz.sh asks for clang, for one).
# With --run first, only what building and running the window need. With
# --arm64 first, only what the part without the window needs, here and cross-
# built for arm64 and tested under qemu-user (scripts/test-arm64.sh): the
# cross compiler, the emulator, and the libraries' arm64 development packages
# (the arm64 architecture is added to dpkg for them).
set -euo pipefail

# libcrypto (for --hash scram-sha-256, loaded when asked for) is in libssl3,
# renamed libssl3t64 on Debian 13.
libssl=libssl3
apt-cache show libssl3t64 >/dev/null 2>&1 && libssl=libssl3t64
# libunistring (for --format ldif's names beyond ASCII, loaded when met) is
# libunistring5 on Debian 13, libunistring2 before it.
libunistring=libunistring2
apt-cache show libunistring5 >/dev/null 2>&1 && libunistring=libunistring5

packages=(
    cmake g++ make pkg-config
    qt6-base-dev libsodium-dev
    qt6-wayland libwayland-dev libcanberra-dev
    libxkbcommon-dev libxkbregistry-dev xkb-data
    libcrypt-dev
    fonts-ocr-a fonts-dejavu-core
    libcairo2-dev libqrencode-dev libpaper-dev
    "$libssl" "$libunistring"
)
arm64=0
if [ "${1:-}" = --run ]; then
    shift
elif [ "${1:-}" = --arm64 ]; then
    shift
    arm64=1
    # libxkbcommon-dev does not bring libxkbregistry-dev along, nor does any of
    # them bring the arm64 libstdc++ the tests run with on Debian 13: each is
    # named.
    packages=(
        cmake g++ make pkg-config
        libsodium-dev libxkbcommon-dev libxkbregistry-dev xkb-data libcrypt-dev
        libcairo2-dev libqrencode-dev libpaper-dev fonts-dejavu-core
        python3 python3-yaml pamtester bash-completion zsh fish poppler-utils zbar-tools
        argon2 apache2-utils
        g++-aarch64-linux-gnu qemu-user-static
        libstdc++6:arm64 libsodium-dev:arm64 libxkbcommon-dev:arm64 libxkbregistry-dev:arm64
        libgtest-dev:arm64
        libcrypt-dev:arm64 libcairo2-dev:arm64 libfreetype-dev:arm64 libqrencode-dev:arm64
        libpaper-dev:arm64 "$libssl:arm64" "$libunistring:arm64"
    )
else
    packages+=(
        libgtest-dev libbenchmark-dev
        desktop-file-utils appstream dpkg-dev file lintian
        python3 python3-yaml pamtester cloud-init strace postgresql
        bash-completion zsh fish
        poppler-utils zbar-tools
        argon2 apache2-utils
        slapd ldap-utils
    )
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ $arm64 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
fi
echo "Installing: ${missing[*]}"
# The tests run a slapd of their own: the package must set up and start none
# on this machine.
if [[ " ${missing[*]} " == *" slapd "* ]]; then
    echo "slapd slapd/no_configuration boolean true" | $sudo debconf-set-selections
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
# The tests use cloud-init's Python modules only: installed here, it must not
# act on this machine's next boot.
if [[ " ${missing[*]} " == *" cloud-init "* ]]; then
    $sudo mkdir -p /etc/cloud
    $sudo touch /etc/cloud/cloud-init.disabled
fi
