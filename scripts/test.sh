#!/usr/bin/env bash
# Builds everything and runs every test. KESTROVAN_TEST_PROCESS (test, the
# default, or suite), when set, chooses how CTest runs them: each test in a
# process of its own, or each test suite in one (as CI does, where starting
# thousands of processes costs minutes).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" build ${KESTROVAN_TEST_PROCESS:+"-DKESTROVAN_TEST_PROCESS=$KESTROVAN_TEST_PROCESS"}
cd "$here/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
