#!/usr/bin/env bash
# Builds everything and runs the program's main job; until the uploader program
# exists, says what was built and what to try.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" build
build="$here/build"
app="$build/app/pulsarbrick-uploader"
if [ -x "$app" ]; then
  exec "$app" "$@"
fi
# Names of the files find answers in the build folder, wrapped and indented.
names() { (cd "$build" && find "$@" -printf '%f\n' 2>/dev/null | sort | fmt -w 76 | sed 's/^/    /'); }
cat <<END

Built in $build:
  libraries, in frame/platform/ and frame/source/:
$(names frame -name 'libkestrovan_*.so')
  test programs, in tests/:
$(names tests -maxdepth 1 -type f -name '*_tests')
  benchmark programs, in bench/:
$(names bench -maxdepth 1 -type f -name 'bench_*')

The uploader program is not there yet; so far the framework's foundation is
built: object model, containers, strings, streams, paths, files and archives.
To try it, from $here:
  ./scripts/test.sh                        build and run every test
  (cd build && ctest -L storage_tests)     run one test program
  build/tests/storage_tests --gtest_filter='FNPath*'   run some tests directly
  ./scripts/bench.sh                       build in Release and run the benchmarks
END
