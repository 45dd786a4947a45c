#!/usr/bin/env bash
# bench.sh [program...]: builds the benchmark programs in Release (folder
# build-release) and runs each (all of bench/, or the ones named, e.g.
# "tarray"); then prints, for each goal in bench/goals.txt, the median CPU
# time (real time for the benchmarks that time themselves) against that of
# its baseline.
# Every benchmark runs in a process of its own, once per repetition, and the
# repetitions are interleaved: all benchmarks of a program once, then all
# again, so that a benchmark neither inherits the allocator's state from
# the ones before it nor has the machine's quiet moments to itself.
# BENCH_REPETITIONS (default 5) and BENCH_FILTER (a --benchmark_filter
# choosing the benchmarks) change the run.
# bench.sh --table [folder]: prints the table again from the results of an
# earlier run (build-release/bench-results), without building or running.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-release
results=$build/bench-results
repetitions=${BENCH_REPETITIONS:-5}

table_only=0
if [ "${1:-}" = --table ]; then
  table_only=1
  results=${2:-$results}
  programs=()
  for csv in "$results"/*.csv; do
    [ -e "$csv" ] && programs+=("$(basename "$csv" .csv)")
  done
fi

if [ $table_only = 0 ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTROVAN_BUILD_TESTS=OFF -DKESTROVAN_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --parallel "$(nproc)"

  if [ $# -gt 0 ]; then
    programs=("$@")
  else
    programs=()
    for source in "$here"/bench/*.cpp; do
      programs+=("$(basename "$source" .cpp)")
    done
  fi

  mkdir -p "$results"
  for program in "${programs[@]}"; do
    binary=$build/bench/bench_$program
    [ -x "$binary" ] || { echo "no benchmark program bench_$program" >&2; exit 1; }
    echo "== bench_$program"
    start=$(date +%s)
    mapfile -t names < <("$binary" --benchmark_list_tests=true \
      --benchmark_filter="${BENCH_FILTER:-.}")
    runs=$results/$program.runs
    : >"$runs"
    for ((repetition = 1; repetition <= repetitions; repetition++)); do
      for name in "${names[@]}"; do
        pattern=$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')
        "$binary" --benchmark_filter="^$pattern\$" --benchmark_format=csv 2>/dev/null |
          grep '^"' >>"$runs" || echo "   $name failed in repetition $repetition" >&2
      done
    done
    # The median of each benchmark's repetitions, in nanoseconds, written as
    # the aggregate rows of a benchmark CSV.
    awk -F, '
      function ns(value, unit) {
        return unit == "ms" ? value * 1e6 : unit == "us" ? value * 1e3 : unit == "s" ? value * 1e9 : value
      }
      {
        name = $1; gsub(/"/, "", name)
        # CPU time, except where the benchmark reports its own time.
        time = name ~ /manual_time/ ? ns($3, $5) : ns($4, $5)
        count[name]++; times[name, count[name]] = time
        if (!(name in order)) { order[name] = ++names; listed[names] = name }
      }
      END {
        print "name,iterations,real_time,cpu_time,time_unit"
        for (i = 1; i <= names; i++) {
          name = listed[i]; n = count[name]
          for (a = 1; a <= n; a++) sorted[a] = times[name, a]
          for (a = 2; a <= n; a++)
            for (b = a; b > 1 && sorted[b - 1] > sorted[b]; b--) {
              t = sorted[b]; sorted[b] = sorted[b - 1]; sorted[b - 1] = t
            }
          median = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
          printf "\"%s_median\",%d,%.3f,%.3f,ns\n", name, n, median, median
          printf "   %-60s %14.1f ns (median of %d)\n", name, median, n > "/dev/stderr"
        }
      }
    ' "$runs" >"$results/$program.csv"
    echo "   ($(( $(date +%s) - start )) s)"
  done
fi

# The table: medians in nanoseconds from each program's CSV, joined with the
# goals of the programs that ran.
echo
awk -v results="$results" -v ran=" ${programs[*]} " '
  function ns(value, unit) {
    return unit == "ms" ? value * 1e6 : unit == "us" ? value * 1e3 : unit == "s" ? value * 1e9 : value
  }
  function load(program,    file, line, fields, name) {
    if (program in loaded) return
    loaded[program] = 1
    file = results "/" program ".csv"
    while ((getline line < file) > 0) {
      if (line !~ /^"/) continue
      split(line, fields, ",")
      name = fields[1]; gsub(/"/, "", name)
      if (name !~ /_median$/) continue
      sub(/_median$/, "", name)
      median[program SUBSEP name] = ns(fields[4], fields[5])
    }
    close(file)
  }
  BEGIN { printf "%-20s %-44s %8s %6s  %s\n", "program", "benchmark", "ratio", "goal", "ok" }
  /^#/ || NF < 4 { next }
  index(ran, " " $1 " ") == 0 { next }
  {
    load($1)
    a = ($1 SUBSEP $2) in median ? median[$1 SUBSEP $2] : 0
    b = ($1 SUBSEP $3) in median ? median[$1 SUBSEP $3] : 0
    if (a == 0 || b == 0) { printf "%-20s %-44s %8s %6s  %s\n", $1, $2, "-", $4, "not run"; next }
    ratio = a / b
    printf "%-20s %-44s %8.2f %6s  %s\n", $1, $2, ratio, $4, ratio <= $4 ? "yes" : "NO"
  }
' "$here/bench/goals.txt"
