#!/usr/bin/env bash
# fuzz.sh [seconds] [target...]: builds the libFuzzer targets of fuzz/ with clang
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs each for the
# given time (default 30 s), one per core at a time. Without targets, runs them
# all. A crash leaves its input as build-fuzz/crashes/<target>/crash-*.
# fuzz.sh --build-only: builds them and stops. The libraries compile eight
# sources to a unit (KESTROVAN_UNITY_LIBRARIES).
#
# With KESTROVAN_FUZZ_BUDGET set, the runs together take about that many
# seconds of wall time instead, however many targets there are: the targets
# run in rounds of one per core, and each gets the budget divided by the number
# of rounds, but never less than KESTROVAN_FUZZ_FLOOR seconds (default 10).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}; shift || true
"$here/scripts/setup.sh"
CC=clang CXX=clang++ "$here/scripts/build.sh" build-fuzz -DKESTROVAN_FUZZ=ON -DKESTROVAN_UNITY_LIBRARIES=ON \
  -DKESTROVAN_SANITIZE=address -DKESTROVAN_BUILD_TESTS=OFF -DKESTROVAN_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
[ "$seconds" != --build-only ] || exit 0
out="$here/build-fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz/*.cpp; do
    [ -e "$f" ] || continue
    n=$(basename "$f" .cpp); targets+=("$n")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "No fuzz targets."; exit 0; }
jobs=$(nproc)
if [ -n "${KESTROVAN_FUZZ_BUDGET:-}" ]; then
  floor=${KESTROVAN_FUZZ_FLOOR:-10}
  rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
  seconds=$(( KESTROVAN_FUZZ_BUDGET / rounds ))
  [ "$seconds" -ge "$floor" ] || seconds=$floor
  echo "${#targets[@]} fuzz targets on $jobs cores: $rounds rounds of $seconds s" \
       "(budget ${KESTROVAN_FUZZ_BUDGET} s)"
fi
run_one() {
  local here=$1 out=$2 seconds=$3 name=$4
  local work="$out/corpus-run/$name" crashes="$out/crashes/$name"
  rm -rf "$work"; mkdir -p "$work" "$crashes"
  [ -d "$here/fuzz/corpus/$name" ] && cp -r "$here/fuzz/corpus/$name/." "$work/"
  # libFuzzer stops itself after the time given; the outer limit only ends a
  # target that cannot (one stuck reading its corpus).
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     timeout --kill-after=10 $((seconds + 60)) \
     "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
       -timeout=10 -artifact_prefix="$crashes/" -print_final_stats=1 "$work" \
       >"$out/fuzz-$name.log" 2>&1; then
    echo "fuzz_$name: clean, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz-$name.log" | grep -o '[0-9]*$') runs"
  else
    echo "fuzz_$name: FAILED"; tail -40 "$out/fuzz-$name.log"; return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$here" "$out" "$seconds" {}
