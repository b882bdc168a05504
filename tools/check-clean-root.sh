#!/usr/bin/env bash
# The packages on a clean machine: makes a Debian 12 minbase root with debootstrap, installs into
# it only the built .deb packages with cmake, g++, make and systemd (no recommended packages, so
# no pkg-config), builds examples/embed there against them and runs it offscreen on the installed
# demo with a PLC simulator (tests/modbus/modbus_peer.py, run on this machine's loopback, which
# the root shares): it must show the PLC's setpoint as it changes, and end with status 0 on
# SIGTERM; then the root is booted with systemd-nspawn and the demo runs as orvan-hmi@demo,
# killed, restarted and stopped (tests/service-boot-check.sh). The downloaded packages and the
# debootstrapped root (as a tarball) are kept in build/clean-root-cache/ for the next run.
#   tools/check-clean-root.sh [PACKAGE_DIR]     (default build/packages, see tools/check-packages.sh)
# Exit status 0 when the check passed, 1 when it failed, 77 when it could not run here (not
# root, no debootstrap, or the package mirror out of reach), with the reason.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVAN_BUILD_DIR:-$top/build}
packages=$(cd "${1:-$build/packages}" 2>/dev/null && pwd) || packages=${1:-$build/packages}
mirror=${ORVAN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=$build/clean-root-cache
python=/usr/bin/python3

skip() {
    echo "check-clean-root: not run: $*"
    exit 77
}
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "it needs root (debootstrap, chroot and mounts), and sudo asks for a password"
    exec sudo -n ORVAN_BUILD_DIR="$build" ORVAN_DEBIAN_MIRROR="$mirror" "$0" "$packages"
fi
command -v debootstrap >/dev/null || skip "debootstrap is not installed (tools/setup.sh installs it)"
compgen -G "$packages/*.deb" >/dev/null || {
    echo "check-clean-root: FAILED: no packages in $packages (tools/check-packages.sh builds them)"
    exit 1
}
"$python" - "$mirror" <<'EOF' || skip "the package mirror $mirror cannot be reached"
import sys, urllib.request
urllib.request.urlopen(sys.argv[1] + "/dists/bookworm/Release", timeout=20).read(1)
EOF

root=$(mktemp -d "${TMPDIR:-/tmp}/clean-root.XXXXXX")
pid=
plc=
booted=
log=$root.log
cleanup() {
    for process in $pid $plc $booted; do
        kill "$process" 2>/dev/null || true
        wait "$process" 2>/dev/null || true
    done
    local mounted=0
    for mount in var/cache/apt/archives dev proc; do
        if mountpoint -q "$root/$mount"; then
            umount "$root/$mount" || umount -l "$root/$mount" || true
        fi
        mountpoint -q "$root/$mount" && mounted=1
    done
    # Never remove a tree that still has this machine's /dev or package cache inside it.
    if [ "$mounted" -eq 0 ]; then
        rm -rf "$root"
    else
        echo "check-clean-root: $root is left: a mount in it could not be removed"
    fi
    rm -f "$log" "$log.boot"
}
trap cleanup EXIT
fail() {
    echo "check-clean-root: FAILED: $*"
    [ -s "$log" ] && tail -n 40 "$log"
    exit 1
}
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
started=$(date +%s)

# A fresh minbase root each run; the first run's debootstrap is kept as a tarball for the next.
mkdir -p "$cache/apt"
base=$cache/bookworm-minbase.tar
if [ -s "$base" ]; then
    tar -xf "$base" -C "$root" || fail "unpacking $base"
else
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 \
        || fail "debootstrap of a Debian 12 minbase root"
    tar -cf "$base.part" -C "$root" . && mv "$base.part" "$base"
fi
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind "$cache/apt" "$root/var/cache/apt/archives"
mkdir -p "$root/tmp/packages"
debs=()
for deb in "$packages"/*.deb; do
    cp "$deb" "$root/tmp/packages/"
    debs+=("/tmp/packages/$(basename "$deb")")
done
in_root apt-get update -qq >"$log" 2>&1 || fail "apt-get update in the root"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${debs[@]}" cmake g++ make systemd systemd-sysv >"$log" 2>&1 \
    || fail "installing the packages, cmake, g++, make and systemd"
in_root sh -c '! command -v pkg-config' >/dev/null || fail "pkg-config came with the packages"

# The example includes only <orvan/...> and Qt headers, and builds with CMake alone.
includes=$(grep -h '^#include' "$top"/examples/embed/*.cpp)
grep -vE '^#include <(orvan/|Q)' <<<"$includes" && fail "the example includes more than <orvan/...> and Qt"
cp -r "$top/examples/embed" "$root/tmp/embed"
rm -rf "$root/tmp/embed/build"
in_root cmake -S /tmp/embed -B /tmp/embed/build -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 \
    || fail "configuring examples/embed against the packages"
in_root cmake --build /tmp/embed/build -j "$(nproc)" >"$log" 2>&1 || fail "building examples/embed"

# The installed demo on ports of its own, its PLC on this machine.
source=$top
# shellcheck source=tests/embed-live-check.sh
. "$top/tests/embed-live-check.sh"
cp -r "$root/usr/share/orvan-hmi/demo" "$root/tmp/demo"
move_demo_ports "$root/tmp/demo"
start_plc /dev/null

out=$root/tmp/embed.out
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root QT_QPA_PLATFORM=offscreen \
    QT_QUICK_BACKEND=software /tmp/embed/build/orvan-embed /tmp/demo plc.setpoint >"$out" 2>"$log" &
pid=$!
check_live_values

# The same root booted with systemd: the demo as a service, killed, restarted and stopped.
service="the service was NOT tried under systemd: systemd-nspawn is missing (tools/setup.sh installs it)"
if command -v systemd-nspawn >/dev/null; then
    for mount in var/cache/apt/archives dev proc; do
        umount "$root/$mount"
    done
    mkdir -p "$root/srv/orvan-hmi/projects"
    cp -r "$root/tmp/demo" "$root/srv/orvan-hmi/projects/demo"
    # shellcheck source=tests/service-boot-check.sh
    . "$top/tests/service-boot-check.sh"
    if boot_and_check_service; then
        service="booted with systemd, orvan-hmi@demo started, came back after SIGKILL and stopped on SIGTERM"
    else
        service="the service was NOT tried under systemd: systemd-nspawn could not boot the root here (its last lines above)"
    fi
fi
echo "check-clean-root: a Debian 12 minbase root with only the packages, cmake, g++ and make built" \
    "examples/embed, showed the PLC's values and stopped on SIGTERM; $service ($(($(date +%s) - started)) s)"
