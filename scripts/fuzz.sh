#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build/fuzz and runs each
# for a bounded time from its seed corpus in fuzz/corpus/<target>/, printing the
# number of executions. A crash or a broken property fails the run; the input
# that did it is kept in build/fuzz/crashes/ (turn it into a test in tests/).
#   scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing; scripts/setup.sh installs it" >&2; exit 1; }
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOMBRAST_FUZZ=ON -DOMBRAST_TESTS=OFF -DOMBRAST_BENCHMARKS=OFF
fi
cmake --build "$build" --target fuzz_targets -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/crashes"
# One fuzzer a core (at most four at once): each runs on one thread.
parallel=$(nproc)
[ "$parallel" -le 4 ] || parallel=4
targets=(highscore_file key_maps input_script png wav music_pattern settings po_catalogue)
run_target() {
  local target=$1
  # New inputs go to the first corpus directory, so the seeds in the repository stay as they are.
  local work="$build/corpus/$target" log="$build/$target.log"
  mkdir -p "$work"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$build/crashes/$target-" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target FAILED (input kept in $build/crashes/)" >&2
    return 1
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz: $target: ${runs:-?} executions in ${seconds} s, no crash" >"$build/$target.result"
}
status=0
for target in "${targets[@]}"; do
  rm -f "$build/$target.result"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || status=1; done
  run_target "$target" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || status=1; done
for target in "${targets[@]}"; do
  [ -f "$build/$target.result" ] && cat "$build/$target.result"
done
exit $status
