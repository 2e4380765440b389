#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running the window need, builds the window
# program alone (no tests or benchmarks), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
scripts/build.sh --target keswold -DKESWOLD_BUILD_TESTS=OFF -DKESWOLD_BUILD_BENCH=OFF
exec "${KESWOLD_BUILD_DIR:-build}/keswold"
