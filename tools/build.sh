#!/usr/bin/env bash
# Configures and builds into build/ (or $ORVAN_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVAN_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORVAN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
