#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing (build, run and test tools, and the package checkers), builds
# everything and runs every test. Arguments go to CMake's configure step.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh" build run test package
bash "$here/scripts/build.sh" build-test "$@"
cd "$here/build-test"
ctest --output-on-failure --parallel "$(nproc)"
