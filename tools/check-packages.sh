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
/usr/bin/orvan-hmi --version
# The installed unit, with its manual page, as systemd reads it; and the completion offers options.
unit=/usr/lib/systemd/system/orvan-hmi@.service
cp "$unit" "$work/orvan-hmi@.service"
verified=$(systemd-analyze verify "$work/orvan-hmi@demo.service" 2>&1) || { echo "$verified"; exit 1; }
[ -z "$verified" ] || { echo "$verified"; exit 1; }
man -w orvan-hmi >/dev/null
completions=$(bash -c 'source /usr/share/bash-completion/bash_completion
    source /usr/share/bash-completion/completions/orvan-hmi
    COMP_WORDS=(orvan-hmi --ver); COMP_CWORD=1; COMP_LINE="orvan-hmi --ver"; COMP_POINT=${#COMP_LINE}
    _orvan_hmi orvan-hmi --ver orvan-hmi; printf "%s\n" "${COMPREPLY[@]}"')
grep -qx -- --version <<<"$completions"
cmake -S "$top/examples/embed" -B embed -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build embed -j "$(nproc)" >/dev/null
# Whole before matching: a grep -q that stops early would fail the pipeline with SIGPIPE.
libraries=$(ldd embed/orvan-embed)
grep -qE "liborvan.so.[0-9.]+ => (/usr)?/lib/" <<<"$libraries"
echo "check-packages: ${names[*]} installed, checked and removed"
