#!/usr/bin/env bash
# build.sh [build folder] [cmake options...]: configures and builds the tree.
# The folder (default build) is taken as given when absolute, else inside the
# checkout. KESTROVAN_BUILD_LOAD, when set, keeps the build from starting a
# compiler while the machine's load is above it (CI's background builds);
# KESTROVAN_BUILD_TARGETS, when set, names the targets to build (by default
# all of them); KESTROVAN_BUILD_JOBS, the compilers it runs at once (by
# default one a core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}; shift || true
case $dir in
  /*) ;;
  *) dir="$here/$dir" ;;
esac
cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
targets=()
[ -z "${KESTROVAN_BUILD_TARGETS:-}" ] || read -r -a targets <<<"--target $KESTROVAN_BUILD_TARGETS"
load=()
[ -z "${KESTROVAN_BUILD_LOAD:-}" ] || load=(-- -l "$KESTROVAN_BUILD_LOAD")
cmake --build "$dir" --parallel "${KESTROVAN_BUILD_JOBS:-$(nproc)}" "${targets[@]}" "${load[@]}"
