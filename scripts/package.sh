#!/usr/bin/env bash
# Builds the Debian package into build-pkg/ (telyolu-test_<version>_<arch>.deb). Arguments go
# to CMake's configure step.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh" build run package
bash "$here/scripts/build.sh" build-pkg -DTELYOLU_BUILD_TESTS=OFF -DTELYOLU_BUILD_BENCH=OFF "$@"
cd "$here/build-pkg"
rm -f ./*.deb
cpack -G DEB
ls "$here"/build-pkg/*.deb
