#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need (only what is missing), builds the terminal and
# starts it. Arguments go to the program (e.g. --port /dev/ttyUSB0 --open).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh" build run
bash "$here/scripts/build.sh" build -DTELYOLU_BUILD_TESTS=OFF -DTELYOLU_BUILD_BENCH=OFF
exec "$here/build/bin/telyolu-test" "$@"
