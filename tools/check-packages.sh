#!/usr/bin/env bash
# Builds the Debian packages from the build tree (build/, or $ORVAN_BUILD_DIR) into
# build/packages/, installs them on this machine with apt-get, checks the installed orvan-hmi on
# the installed demo and builds examples/embed against the installed development package alone,
# then removes the packages again. Needs root or sudo, like tools/setup.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVAN_BUILD_DIR:-$top/build}
"$top/tools/setup.sh"
"$top/tools/build.sh"

packages=$build/packages
rm -rf "$packages"
(cd "$build" && cpack -G DEB -B "$packages" >/dev/null)
rm -rf "$packages/_CPack_Packages"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
names=()
for deb in "$packages"/*.deb; do
    names+=("$(dpkg-deb -f "$deb" Package)")
done
work=$(mktemp -d)
remove() {
    "${sudo_cmd[@]}" apt-get purge -y -qq "${names[@]}" >/dev/null || true
    rm -rf "$work"
}
trap remove EXIT
export DEBIAN_FRONTEND=noninteractive
(cd "$packages" && "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 ./*.deb >/dev/null)

# From a neutral directory, so nothing of the tree can stand in for what was installed.
cd "$work"
QT_QPA_PLATFORM=offscreen /usr/bin/orvan-hmi --check /usr/share/orvan-hmi/demo
cmake -S "$top/examples/embed" -B embed -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build embed -j "$(nproc)" >/dev/null
# Whole before matching: a grep -q that stops early would fail the pipeline with SIGPIPE.
libraries=$(ldd embed/orvan-embed)
grep -qE "liborvanparser.so.0.1 => (/usr)?/lib/" <<<"$libraries"
echo "check-packages: ${names[*]} installed, checked and removed"
