#!/usr/bin/env bash
# Sets up the machine, builds, and runs orvan-hmi on the bundled demo project: in a window where
# there is a display, otherwise headless with the load report and a PNG of the start page.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
build=${ORVAN_BUILD_DIR:-$top/build}
hmi="$build/app/orvan-hmi"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$hmi" "$top/examples/demo" "$@"
fi
echo "No display: checking the demo and rendering its start page to $build/demo-start.png"
"$hmi" --check "$top/examples/demo"
exec "$hmi" --screenshot "$build/demo-start.png" "$top/examples/demo"
