#!/usr/bin/env bash
# build.sh <build folder> [cmake options...]: configures and builds the tree.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}; shift || true
cmake -S "$here" -B "$here/$dir" -G Ninja "$@" >/dev/null
cmake --build "$here/$dir" --parallel "$(nproc)"
