#!/usr/bin/env bash
# Installs what building, running and testing the terminal needs on Debian 12.
# Safe to run again: apt-get skips what is already there. With the argument "fuzz" it also
# installs what scripts/fuzz.sh needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl1-mesa-dev qt6-qpa-plugins
  libhidapi-dev libudev-dev
  fonts-dejavu-core fonts-liberation2
  xvfb xauth socat
)
# The fuzz harnesses: clang, its libFuzzer and sanitizer runtimes, and llvm-symbolizer for
# readable stack traces.
fuzz_packages=(clang libclang-rt-14-dev llvm)
if [ "${1:-}" = fuzz ]; then
  packages+=("${fuzz_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
