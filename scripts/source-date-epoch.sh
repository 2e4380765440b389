#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the time the source was last changed, in seconds since 1970, for
# SOURCE_DATE_EPOCH: the last commit's, or the newest changelog entry's when
# the source is not a git checkout of its own (an unpacked release, even one
# unpacked inside some other checkout).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git log -1 --format=%ct
else
    dpkg-parsechangelog -l packaging/changelog -S Timestamp
fi
