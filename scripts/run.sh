#!/usr/bin/env bash
# Builds everything and runs the program's main job: the uploader on the user's
# X display. Where no display is open it says so and how to run it anyway;
# until the uploader program exists, it says what was built and what to try.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" build
build="$here/build"
app="$build/app/pulsarbrick-uploader"

# True when the X display named by DISPLAY takes connections: xdpyinfo answers
# where it is installed; otherwise the server's socket (":N") or TCP port
# ("host:N") must be there.
display_open() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo >/dev/null 2>&1
    return
  fi
  local host=${DISPLAY%%:*} number=${DISPLAY#*:}
  number=${number%%.*}
  case $number in '' | *[!0-9]*) return 1 ;; esac
  if [ -z "$host" ] || [ "$host" = unix ]; then
    [ -S "/tmp/.X11-unix/X$number" ]
  else
    timeout 3 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
  fi
}

if [ -x "$app" ]; then
  if ! display_open; then
    if [ -n "${DISPLAY:-}" ]; then
      echo "The X display \"$DISPLAY\" cannot be reached, so the uploader has nowhere to open its window; to run it on a virtual screen instead, use: xvfb-run ./scripts/run.sh" >&2
    else
      echo "No X display is open here (DISPLAY is not set), so the uploader has nowhere to open its window; to run it on a virtual screen instead, use: xvfb-run ./scripts/run.sh" >&2
    fi
    exit 1
  fi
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

The uploader program is not there yet. What is built is the framework under
it: the object model, containers, strings, streams, files, sockets, HTTP and
archives; attribute trees with their XML and binary forms, defaults, presets
and messages; the device, port and MIDI model with the Pulsarbrick's firmware
file, its SysEx protocol and the loader that uploads, resets and verifies it
over the MIDI services (ALSA sequencer); and the first of the GUI toolkit:
values, colours, pens, fonts and bitmaps, drawing on Cairo and Pango, views
and windows on X11, skins and menus.
To try it, from $here:
  ./scripts/test.sh                        build and run every test
  (cd build && ctest -L devices_tests)     run one test program
  build/tests/storage_tests --gtest_filter='FNPath*'   run some tests directly
  ./scripts/bench.sh                       build in Release and run the benchmarks
  ./scripts/fuzz.sh 60 firmwarefile        fuzz one reader for a minute
END
