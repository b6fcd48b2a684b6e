#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages of the groups named, only those that are missing:
#   build    compilers, CMake, Qt 6, hidapi and libudev headers
#   run      what the program needs at run time beyond its libraries (window system plug-in,
#            Qt's Turkish texts, fonts)
#   test     what the tests use (X server, pty and socket tools, hexdump)
#   package  what building and checking the Debian package needs (dpkg-shlibdeps, file,
#            appstreamcli, desktop-file-validate, lintian, man)
#   fuzz     what scripts/fuzz.sh needs (clang, its libFuzzer and sanitizer runtimes, and
#            llvm-symbolizer for readable stack traces)
#   vm       what scripts/vm-test.sh boots: Debian's kernel and its modules, qemu, busybox,
#            and udev in the guest (it runs the host's own root)
# Usage: install-deps.sh GROUP...   Safe to run again.
set -euo pipefail

declare -A groups=(
  [build]="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
           libqt6opengl6-dev libgl1-mesa-dev libhidapi-dev libudev-dev"
  [run]="qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core fonts-liberation2"
  [test]="xvfb xauth socat openbox bsdextrautils"
  [package]="dpkg-dev file appstream desktop-file-utils lintian man-db"
  [fuzz]="clang libclang-rt-14-dev llvm"
  [vm]="linux-image-amd64 qemu-system-x86 busybox-static udev kmod"
)

if [ $# -eq 0 ]; then
  echo "usage: $0 GROUP... (${!groups[*]})" >&2
  exit 2
fi
packages=()
for g in "$@"; do
  if [ -z "${groups[$g]+set}" ]; then
    echo "$0: unknown group '$g' (${!groups[*]})" >&2
    exit 2
  fi
  for p in ${groups[$g]}; do packages+=("$p"); done
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages; as root run: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
