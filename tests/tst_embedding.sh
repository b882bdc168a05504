#!/usr/bin/env bash
# The library as a panel builder gets it: installs the build tree into a temporary prefix, builds
# examples/embed against that install alone (its CMake package, headers and libraries), and runs
# it headless on the installed demo with a Modbus PLC (tests/modbus/modbus_peer.py): the start
# page shows, the PLC's setpoint reaches the example, twice, and SIGTERM stops it with status 0.
# Every installed header must also compile on its own.
#   tests/tst_embedding.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
pid=
plc=
cleanup() {
    for process in $pid $plc; do
        kill "$process" 2>/dev/null || true
        wait "$process" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/out" "$work/err" 2>/dev/null; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$prefix/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
library=$(find "$libdir" -maxdepth 1 -name 'liborvan.so.*.*' | head -n 1)
[ -n "$library" ] || fail "no library in $libdir"
PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --exists --print-errors orvan || fail "pkg-config orvan"
# The public headers, and only they, are installed, all under include/orvan: none in a bare
# folder of include/ that an embedder's own folders could meet.
(cd "$prefix/include" && find . -type f | sed 's|^\./||' | sort) >"$work/headers"
[ -s "$work/headers" ] || fail "no headers installed"
grep -qv '^orvan/' "$work/headers" && fail "headers outside include/orvan: $(grep -v '^orvan/' "$work/headers" | tr '\n' ' ')"
for internal in orvan/gui/GUIFactory.h orvan/LegacyXPGParser.h orvan/storage/StorageWatcher.h; do
    grep -qx "$internal" "$work/headers" && fail "an internal header is installed: $internal"
done
# Every installed header compiles on its own with what pkg-config gives: none leans on a header
# that is not installed or on the order in which the tree includes them.
flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags orvan)
export flags
xargs -P "$(nproc)" -I{} sh -c 'echo "#include <{}>" | ${CXX:-c++} -std=c++17 -fPIC -x c++ \
    -fsyntax-only $flags - 2>/dev/null || echo "{}"' <"$work/headers" >"$work/bad-headers"
[ -s "$work/bad-headers" ] && fail "headers that do not compile alone: $(tr '\n' ' ' <"$work/bad-headers")"
# The library exports the classes of its public headers and nothing else of its own.
(cd "$prefix/include" && grep -rhoE '^(class|struct) ORVAN_EXPORT [A-Za-z]+' . | awk '{print $3}' | sort -u) \
    >"$work/public-classes"
symbols=$(nm -D --defined-only -C "$library")
grep -oE '(orvan::[A-Za-z_]+|(^| )ScriptManager)::' <<<"$symbols" | sed 's/^ //; s/^orvan:://; s/::$//' \
    | sort -u >"$work/exported-classes"
hidden_leaks=$(comm -23 "$work/exported-classes" "$work/public-classes")
[ -z "$hidden_leaks" ] || fail "the library exports internal classes: $(tr '\n' ' ' <<<"$hidden_leaks")"
grep -qx Runtime "$work/exported-classes" || fail "the library does not export orvan::Runtime"

cmake -S "$source/examples/embed" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DOrvan_DIR="$libdir/cmake/Orvan" >/dev/null || fail "configure against the install"
cmake --build "$work/build" -j "$(nproc)" >/dev/null || fail "build against the install"
# Read whole before matching: with pipefail, a grep -q that stops early fails the pipeline
# whenever ldd is still writing (SIGPIPE).
libraries=$(ldd "$work/build/orvan-embed")
grep -q "liborvan.so.[0-9.]* => $libdir/" <<<"$libraries" || fail "the example does not use the installed library"

python=/usr/bin/python3
# shellcheck source=tests/embed-live-check.sh
. "$source/tests/embed-live-check.sh"
cp -r "$prefix/share/orvan-hmi/demo" "$work/demo"
move_demo_ports "$work/demo"
start_plc "$work/plc-err"

out=$work/out
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$work/build/orvan-embed" \
    "$work/demo" plc.setpoint >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 300); do
    grep -q "loaded" "$work/out" && break
    kill -0 "$pid" 2>/dev/null || fail "the example ended before showing a page"
    sleep 0.1
done
grep -qx 'Project 8c2f4b6e-1d3a-4e57-9b0c-7a6e5d4c3b2a loaded, showing page "main"' "$work/out" \
    || fail "the demo's start page is not shown"
check_live_values
if grep -E "Exception|is not valid|Failed" "$work/err"; then
    fail "the load warned"
fi
echo "PASS: examples/embed built against an install, showed the demo's start page and the PLC's values"
