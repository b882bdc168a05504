#!/usr/bin/env bash
# Animated-page benchmark: builds the project with its benchmarks and prints, for pages of
# animated shapes, frames per second and GUI-thread time per frame with the page idle and with
# every tag changing every 10 ms, the shapes painted by shape layers (as the panel paints them
# with the software renderer) and each drawn by its own template (as before).
#
#   bench/animation.sh [OBJECTS...]              one table for 250, 500 and 1000 objects
#   PHASE_SECONDS=3 SHAPES=mixed bench/animation.sh   rectangles, ellipses, lines and polygons in turn
#   bench/animation.sh --detail OBJECTS [SECONDS] [layers|templates] [rectangles|mixed]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
builddir=${ORVAN_BUILD_DIR:-$top/build}
ORVAN_BUILD_DIR=$builddir ORVAN_CMAKE_ARGS="${ORVAN_CMAKE_ARGS:-} -DORVAN_BENCH=ON" "$top/tools/build.sh" >/dev/null
bench() { QT_QPA_PLATFORM=offscreen "$builddir/bench/animation/animation-bench" "$@" 2>/dev/null; }

if [ "${1:-}" = --detail ]; then
    shift
    bench "${1:-500}" "${2:-3}" "${3:-layers}" "${4:-rectangles}"
    exit
fi
seconds=${PHASE_SECONDS:-3}
shapes=${SHAPES:-rectangles}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(250 500 1000)
echo "shapes: $shapes; unpaced frames per second, the page idle and every tag written every 10 ms"
printf '| objects | painted by | idle fps | busy fps | busy/idle | GUI ms/frame busy |\n|---:|---|---:|---:|---:|---:|\n'
for objects in "${counts[@]}"; do
    for mode in templates layers; do
        bench "$objects" "$seconds" "$mode" "$shapes" | awk -F'\t' -v n="$objects" -v m="$mode" '
            $1 == "idle, unpaced" { idle = $2 }
            $1 == "busy, unpaced" { busy = $2; cpu = $3 }
            $1 ~ /busy\/idle/ { ratio = $2 }
            END { printf "| %s | %s | %s | %s | %s | %s |\n", n, m, idle, busy, ratio, cpu }'
    done
done
