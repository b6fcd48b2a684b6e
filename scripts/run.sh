#!/usr/bin/env bash
# Installs what is missing, builds the terminal and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" build -DTELYOLU_BUILD_TESTS=OFF -DTELYOLU_BUILD_BENCH=OFF
exec "$here/build/bin/telyolu-test" "$@"
