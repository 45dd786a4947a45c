#!/bin/sh
# virtualscreen.sh <program> [arguments...]: runs the program on a virtual
# 1440 x 900 screen of its own. The X server picks a free display number
# itself (-displayfd), so any number of these start side by side without
# racing for one. A server that does not start fails the run.
set -u
dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1440x900x24 -noreset -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
i=0
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ $i -ge 600 ]; then
    echo "The virtual screen (Xvfb) did not start:" >&2
    cat "$dir/log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$dir"
    exit 1
  fi
  sleep 0.05
  i=$((i + 1))
done
DISPLAY=:$(tr -d '\n' <"$dir/display")
export DISPLAY
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
