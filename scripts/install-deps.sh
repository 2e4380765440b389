#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, testing, packaging and
# running need, skipping any that are already there. Extra package names given
# as arguments are installed too (scripts/fuzz.sh asks for clang, for one).
# With --run first, only what building and running the window need.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev libsodium-dev
    qt6-wayland libwayland-dev libcanberra-dev
    libxkbcommon-dev libxkbregistry-dev xkb-data
    libcrypt-dev
    fonts-ocr-a fonts-dejavu-core
    libcairo2-dev libqrencode-dev libpaper-dev
)
if [ "${1:-}" = --run ]; then
    shift
else
    packages+=(
        libgtest-dev libbenchmark-dev
        desktop-file-utils appstream dpkg-dev file lintian
        python3 python3-yaml pamtester
        bash-completion zsh fish
        poppler-utils zbar-tools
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
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
