#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Which lines of the code under test the fuzz corpora reach: builds the harnesses with
# source coverage into build-fuzz-cov/, runs each once over its seeds and over what
# scripts/fuzz.sh found (build-fuzz/corpus/<harness>/), and prints llvm-cov's line, region and
# function figures for the file each harness is about.
#   scripts/fuzz-coverage.sh [harness...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-fuzz-cov"

# The file each harness is about.
declare -A subject=(
  [fuzz_hextext]=window/HexText.cpp
  [fuzz_convert]=platform/Convert.cpp
  [fuzz_codepage]=platform/CodePage.cpp
  [fuzz_inifile]=platform/IniFile.cpp
  [fuzz_terminator]=serial/ComPortText.cpp
  [fuzz_portnames]=serial/PortNames.cpp
  [fuzz_hiddescriptor]=hid/HidReportDescriptor.cpp
  [fuzz_hidreports]=hid/library/HidReports.cpp
  [fuzz_logstore]=log/LogStore.cpp
  [fuzz_logstore_long]=log/LogStore.cpp
  [fuzz_httpresponse]=net/HttpResponse.cpp
)

bash "$here/scripts/install-deps.sh" build fuzz
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTELYOLU_FUZZ=ON -DTELYOLU_FUZZ_COVERAGE=ON -DTELYOLU_BUILD_TESTS=OFF \
  -DTELYOLU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target telyolu_fuzzers --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}" >/dev/null

if [ $# -gt 0 ]; then harnesses=("$@"); else harnesses=("${!subject[@]}"); fi
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$build/profiles"
for name in $(printf '%s\n' "${harnesses[@]}" | sort); do
  corpora=()
  for dir in "$here/fuzz/corpus/$name" "$here/build-fuzz/corpus/$name"; do
    if [ -d "$dir" ]; then corpora+=("$dir"); fi
  done
  raw="$build/profiles/$name.profraw"
  LLVM_PROFILE_FILE="$raw" "$build/fuzz/$name" -runs=0 "${corpora[@]}" >/dev/null 2>&1
  llvm-profdata merge -sparse "$raw" -o "$build/profiles/$name.profdata"
  file="${subject[$name]:-}"
  echo "== $name: $file"
  # The row of that file among all: a build through ccache with CCACHE_BASEDIR records
  # relative paths, which a path given to llvm-cov does not match.
  llvm-cov report "$build/fuzz/$name" -instr-profile="$build/profiles/$name.profdata" |
    awk -v file="$file" '$1 == file || substr($1, length($1) - length(file)) == "/" file {
      printf "  regions %s  functions %s  lines %s\n", $4, $7, $10 }'
done
