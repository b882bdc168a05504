#!/usr/bin/env bash
# The service unit of a panel verifies with systemd-analyze, run on the built panel: its
# command, user, folders and restart rules are what systemd accepts. Skipped (77) where
# systemd-analyze is missing.
set -euo pipefail
build=$1
top=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|/usr/bin/orvan-hmi|$build/app/orvan-hmi|" "$top/app/dist/orvan-hmi@.service" >"$work/orvan-hmi@.service"
# The manual page is checked once installed (tools/check-packages.sh); here it is not yet.
out=$(systemd-analyze verify --man=no "$work/orvan-hmi@demo.service" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
# A unit that names a missing program fails, so the check above could fail.
sed -i "s|$build/app/orvan-hmi|$work/missing|" "$work/orvan-hmi@.service"
if systemd-analyze verify --man=no "$work/orvan-hmi@demo.service" >/dev/null 2>&1; then
    echo "systemd-analyze accepted a unit whose program is missing"; exit 1
fi
echo "tst_service: the unit verifies"
