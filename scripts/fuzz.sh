#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a given time, or a given
# number of runs:
#   scripts/fuzz.sh [seconds per target] [target ...]
#   FUZZ_RUNS=1000000 scripts/fuzz.sh 0 packer_table
# Each target starts from its stored cases in fuzz/corpus/<target>/ and grows a
# working corpus in build-fuzz/corpus/<target>/. A crashing input is written to
# build-fuzz/findings/; once the fault is fixed, copy it into
# fuzz/corpus/<target>/ so the normal test suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMRV_FUZZ=ON -DMRV_BUILD_TESTS=OFF -DMRV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$bin" | sed 's/^fuzz_//')"); done
fi
mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work" "fuzz/corpus/$t"
  limit=(-max_total_time="$seconds")
  [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")
  echo "== $t"
  if ! "$build/fuzz/fuzz_$t" "${limit[@]}" -artifact_prefix="$build/findings/$t-" \
       -print_final_stats=1 "$work" "fuzz/corpus/$t" 2>"$build/$t.log"; then
    echo "!! $t found a fault; see $build/$t.log and $build/findings/"
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$t.log" | tail -2 || true
done
exit $status
