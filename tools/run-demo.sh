#!/usr/bin/env bash
# Sets up the machine, builds, and runs orvan-hmi on the bundled demo project: in a window where
# there is a display, otherwise headless with the load report and a PNG of the start page.
# In a window the demo's PLC is a small Modbus simulator on 127.0.0.1:15020 (examples/demo/tools),
# started here and stopped when the panel ends; with --force-virtual the demo runs without it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
build=${ORVAN_BUILD_DIR:-$top/build}
hmi="$build/app/orvan-hmi"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    simulator=
    stop_simulator() { [ -z "$simulator" ] || kill "$simulator" 2>/dev/null || true; }
    trap stop_simulator EXIT
    case " $* " in
        *" --force-virtual "*) ;;
        *)
            /usr/bin/python3 "$top/examples/demo/tools/plc_simulator.py" 15020 &
            simulator=$!
            ;;
    esac
    "$hmi" "$top/examples/demo" "$@"
    exit
fi
# A report and a screenshot do not start the devices: no simulator is needed.
echo "No display: checking the demo and rendering its start page to $build/demo-start.png"
"$hmi" --check "$top/examples/demo"
exec "$hmi" --screenshot "$build/demo-start.png" "$top/examples/demo"
