#!/usr/bin/env bash
# Installs what is missing, builds, and starts Keswold.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${KESWOLD_BUILD_DIR:-build}/keswold"
