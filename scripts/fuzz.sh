#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer harnesses of fuzz/ with clang into build-fuzz/ and runs each for the
# given number of seconds (default 20), starting from its seeds in fuzz/corpus/<harness>/.
#   scripts/fuzz.sh [seconds] [harness...]      e.g. scripts/fuzz.sh 300 fuzz_inifile
# New inputs that reach further go to build-fuzz/corpus/<harness>/ (the seeds in the tree
# stay as they are); an input that breaks a property is kept in build-fuzz/artifacts/ and
# the script fails. FUZZ_JOBS runs that many harnesses at once (default 1).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
shift || true
build="$here/build-fuzz"

bash "$here/scripts/install-deps.sh" build fuzz
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTELYOLU_FUZZ=ON -DTELYOLU_BUILD_TESTS=OFF -DTELYOLU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target telyolu_fuzzers --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}"

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for source in "$here"/fuzz/fuzz_*.cpp; do
    harnesses+=("$(basename "$source" .cpp)")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# One harness: its log goes to build-fuzz/logs/<harness>.log; the last line it prints is
# its summary.
run_one() {
  local name="$1" corpus="$build/corpus/$1" artifacts="$build/artifacts/$1/"
  local log="$build/logs/$1.log"
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  local seeds=()
  if [ -d "$here/fuzz/corpus/$name" ]; then seeds=("$here/fuzz/corpus/$name"); fi
  local status=0
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" \
    >"$log" 2>&1 || status=$?
  local runs rate cov ft
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  if [ "$status" -ne 0 ]; then
    echo "FAIL $name (exit $status): see $log and $artifacts"
    tail -n 40 "$log"
    return 1
  fi
  printf '%-20s %10s runs %8s exec/s  cov %5s  ft %6s  corpus %s\n' "$name" "${runs:-?}" \
    "${rate:-?}" "${cov:-?}" "${ft:-?}" "$(ls "$corpus" | wc -l)"
}

failed=0
jobs="${FUZZ_JOBS:-1}"
if [ "$jobs" -le 1 ]; then
  for name in "${harnesses[@]}"; do run_one "$name" || failed=1; done
else
  export -f run_one
  export build here seconds
  printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {} || failed=1
fi
exit "$failed"
