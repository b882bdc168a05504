#!/usr/bin/env bash
# Data view benchmark: builds the project with its benchmarks and prints the GUI-thread time
# per new sample of a trend of 8 pens x 36,000 samples (against redrawing the whole plot each
# time), and the frame times of an alarm summary of 10,000 events scrolling; then the whole
# process's time and peak memory from /usr/bin/time.
#
#   bench/dataviews.sh [trend|alarms|all] [FRAMES]
# Needs only bash and /usr/bin/time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
builddir=${ORVAN_BUILD_DIR:-$top/build}
ORVAN_BUILD_DIR=$builddir ORVAN_CMAKE_ARGS="${ORVAN_CMAKE_ARGS:-} -DORVAN_BENCH=ON" "$top/tools/build.sh" >/dev/null
QT_QPA_PLATFORM=offscreen /usr/bin/time -f "process: %e s wall, %U s user, %S s system, %M KB peak RSS" \
    "$builddir/bench/dataviews/dataviews-bench" "${1:-all}" "${2:-600}"
