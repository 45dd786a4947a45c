#!/usr/bin/env bash
# Builds everything and runs the program's main job.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" build
app="$here/build/app/pulsarbrick-uploader"
if [ -x "$app" ]; then
  exec "$app" "$@"
fi
echo "The framework is built; the uploader application is not there yet."
