#!/usr/bin/env bash
# fuzz.sh [seconds] [target...]: builds the libFuzzer targets of fuzz/ with clang
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs each for the
# given time (default 30 s), several at once. Without targets, runs them all.
# A crash leaves its input as build-fuzz/crashes/<target>/crash-*.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}; shift || true
"$here/scripts/setup.sh"
CC=clang CXX=clang++ "$here/scripts/build.sh" build-fuzz -DKESTROVAN_FUZZ=ON \
  -DKESTROVAN_SANITIZE=address -DKESTROVAN_BUILD_TESTS=OFF -DKESTROVAN_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
out="$here/build-fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz/*.cpp; do
    [ -e "$f" ] || continue
    n=$(basename "$f" .cpp); targets+=("$n")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "No fuzz targets."; exit 0; }
run_one() {
  local here=$1 out=$2 seconds=$3 name=$4
  local work="$out/corpus-run/$name" crashes="$out/crashes/$name"
  rm -rf "$work"; mkdir -p "$work" "$crashes"
  [ -d "$here/fuzz/corpus/$name" ] && cp -r "$here/fuzz/corpus/$name/." "$work/"
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
       -timeout=10 -artifact_prefix="$crashes/" -print_final_stats=1 "$work" \
       >"$out/fuzz-$name.log" 2>&1; then
    echo "fuzz_$name: clean, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz-$name.log" | grep -o '[0-9]*$') runs"
  else
    echo "fuzz_$name: FAILED"; tail -40 "$out/fuzz-$name.log"; return 1
  fi
}
export -f run_one
jobs=$(nproc)
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$here" "$out" "$seconds" {}
