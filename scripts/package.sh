#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into build-pkg/ (telyolu-test_<version>_<arch>.deb). Arguments go
# to CMake's configure step.
#
# The compiler and linker flags are Debian's (dpkg-buildflags) with every hardening feature
# on: _FORTIFY_SOURCE, the stack protector, RELRO and immediate binding (BIND_NOW). They are
# given to CMake on each run, so an existing build-pkg/ is rebuilt with them too.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh" build run package
cd "$here"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# CMake has no CPPFLAGS of its own: the preprocessor flags go in front of the compilers'.
cflags="$(flags CPPFLAGS) $(flags CFLAGS)"
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
ldflags="$(flags LDFLAGS)"
bash "$here/scripts/build.sh" build-pkg -DTELYOLU_BUILD_TESTS=OFF -DTELYOLU_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" "$@"
cd "$here/build-pkg"
rm -f ./*.deb
cpack -G DEB
ls "$here"/build-pkg/*.deb
