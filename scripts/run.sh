#!/usr/bin/env bash
# Builds the uploader (and only what it links: the tests and benchmarks are
# left to scripts/test.sh) and runs it on the user's X display. Where no
# display is open it says so and how to run it anyway. The build takes
# scripts/build.sh's settings (KESTROVAN_BUILD_JOBS).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build="$here/build"
KESTROVAN_BUILD_TARGETS=pulsarbrick-uploader "$here/scripts/build.sh" "$build"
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

echo "The uploader program was not built: see the build's messages in $build." >&2
exit 1
