#!/usr/bin/env bash
# Animated-page benchmark: builds the project with its benchmarks and prints, for a page of
# OBJECTS animated objects (default 500), frames per second and GUI-thread time per frame with
# the page idle and with every tag changing every 10 ms.
#
#   bench/animation.sh [OBJECTS] [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
builddir=${ORVAN_BUILD_DIR:-$top/build}
ORVAN_BUILD_DIR=$builddir ORVAN_CMAKE_ARGS="${ORVAN_CMAKE_ARGS:-} -DORVAN_BENCH=ON" "$top/tools/build.sh" >/dev/null
QT_QPA_PLATFORM=offscreen "$builddir/bench/animation/animation-bench" "${1:-500}" "${2:-3}"
