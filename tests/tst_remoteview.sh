#!/usr/bin/env bash
# The remote view of the demo in headless chromium through websockify and noVNC, once with the
# panel offscreen and once with its window on an X display of its own. Skipped (77), saying
# which, only where one of those programs is not installed (tools/setup.sh installs them).
#   tst_remoteview.sh BUILD_DIR SOURCE_DIR [DISPLAYS]    (default: "offscreen xvfb")
set -euo pipefail
build=$1
top=$2
displays=${3:-offscreen xvfb}
missing=()
for program in chromium websockify Xvfb; do
    command -v "$program" >/dev/null || missing+=("$program")
done
[ -f /usr/share/novnc/vnc_lite.html ] || missing+=(novnc)
/usr/bin/python3 -c 'import websocket' 2>/dev/null || missing+=(python3-websocket)
if [ ${#missing[@]} -gt 0 ]; then
    echo "tst_remoteview SKIPPED: not installed: ${missing[*]} (tools/setup.sh installs them)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for display in $displays; do
    echo "== panel $display"
    mkdir "$work/$display"
    /usr/bin/python3 "$top/tests/remote_view_check.py" "$build/app/orvan-hmi" "$top/examples/demo" "$work/$display" "$display" \
        || { echo "panel log:"; cat "$work/$display/panel.log"; exit 1; }
done
