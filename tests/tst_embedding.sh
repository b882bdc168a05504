#!/usr/bin/env bash
# The library as a panel builder gets it: installs the build tree into a temporary prefix, builds
# examples/embed against that install alone (its CMake package, headers and libraries), and runs
# it headless on the installed demo until it shows the start page. Every installed header must
# also compile on its own.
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
# Every installed header compiles on its own with what pkg-config gives: none leans on a header
# that is not installed or on the order in which the tree includes them.
headers=$prefix/include/orvan
flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags orvan-parser)
export flags
(cd "$headers" && find . -name '*.h' | sed 's|^\./||' | sort) >"$work/headers"
[ -s "$work/headers" ] || fail "no headers installed"
xargs -P "$(nproc)" -I{} sh -c 'echo "#include <{}>" | ${CXX:-c++} -std=c++17 -fPIC -x c++ \
    -fsyntax-only $flags - 2>/dev/null || echo "{}"' <"$work/headers" >"$work/bad-headers"
[ -s "$work/bad-headers" ] && fail "headers that do not compile alone: $(tr '\n' ' ' <"$work/bad-headers")"

cmake -S "$source/examples/embed" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DOrvan_DIR="$prefix/lib/cmake/Orvan" >/dev/null || fail "configure against the install"
cmake --build "$work/build" -j "$(nproc)" >/dev/null || fail "build against the install"
# Read whole before matching: with pipefail, a grep -q that stops early fails the pipeline
# whenever ldd is still writing (SIGPIPE).
libraries=$(ldd "$work/build/orvan-embed")
grep -q "liborvanparser.so.0.1 => $prefix/" <<<"$libraries" || fail "the example does not use the installed library"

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
