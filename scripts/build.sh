#!/usr/bin/env bash
# build.sh [build folder] [cmake options...]: configures and builds the tree.
# The folder (default build) is taken as given when absolute, else inside the
# checkout.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}; shift || true
case $dir in
  /*) ;;
  *) dir="$here/$dir" ;;
esac
cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
