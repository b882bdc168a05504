#!/usr/bin/env bash
# The library as a panel builder gets it: installs the build tree into a temporary prefix, builds
# examples/embed against that install alone (its CMake package, headers and libraries), and runs
# it headless on the installed demo until it shows the start page.
#   tests/tst_embedding.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/out" "$work/err" 2>/dev/null; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for pc in orvan-parser orvan-runtime; do
    PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --exists --print-errors "$pc" || fail "pkg-config $pc"
done
cmake -S "$source/examples/embed" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DOrvan_DIR="$prefix/lib/cmake/Orvan" >/dev/null || fail "configure against the install"
cmake --build "$work/build" -j "$(nproc)" >/dev/null || fail "build against the install"
ldd "$work/build/orvan-embed" | grep -q "liborvanparser.so.0.1 => $prefix/" \
    || fail "the example does not use the installed library"

QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$work/build/orvan-embed" \
    "$prefix/share/orvan-hmi/demo" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 300); do
    grep -q "loaded" "$work/out" && break
    kill -0 "$pid" 2>/dev/null || fail "the example ended before showing a page"
    sleep 0.1
done
grep -qx 'Project 8c2f4b6e-1d3a-4e57-9b0c-7a6e5d4c3b2a loaded, showing page "main"' "$work/out" \
    || fail "the demo's start page is not shown"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the example did not keep running"
if grep -E "Exception|is not valid|Failed" "$work/err"; then
    fail "the load warned"
fi
echo "PASS: examples/embed built against an install and showed the demo's start page"
