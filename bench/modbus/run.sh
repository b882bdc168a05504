#!/usr/bin/env bash
# Modbus polling benchmark: one Modbus TCP device polls 2,000 holding-register tags in 4 blocks
# of 500 from the pymodbus server of the tests (tests/modbus/modbus_peer.py, started here on
# 127.0.0.1 and stopped by its pid), back to back for SECONDS. Prints the medians of RUNS runs:
# cycles per second, requests per cycle, the median and worst cycle, and the panel's CPU time
# per cycle (whole-process user + system from /usr/bin/time, over every cycle of the run).
#
#   bench/modbus/run.sh [-r RUNS] [-s SECONDS] [-t TAGS] [-b BLOCKS] [--no-build]
# Needs bash, coreutils, cmake, /usr/bin/time and Debian's python3-pymodbus.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
runs=3
seconds=10
tags=2000
blocks=4
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        -r) runs=$2; shift 2 ;;
        -s) seconds=$2; shift 2 ;;
        -t) tags=$2; shift 2 ;;
        -b) blocks=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [-r RUNS] [-s SECONDS] [-t TAGS] [-b BLOCKS] [--no-build]" >&2; exit 2 ;;
    esac
done

projectBuild=${ORVAN_BUILD_DIR:-$top/build}
if [ "$build" = 1 ]; then
    ORVAN_BUILD_DIR=$projectBuild ORVAN_CMAKE_ARGS="${ORVAN_CMAKE_ARGS:-} -DORVAN_BENCH=ON" "$top/tools/build.sh" >/dev/null
fi
bench=$projectBuild/bench/modbus/modbus-bench
work=$(mktemp -d)
peer=
cleanup() { [ -z "$peer" ] || kill "$peer" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

port=$((20000 + $$ % 10000))
/usr/bin/python3 "$top/tests/modbus/modbus_peer.py" server tcp "$port" 1 &
peer=$!
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for i in $(seq "$runs"); do
    /usr/bin/time -f "user=%U sys=%S wall=%e rss_kb=%M" -o "$work/time" \
        "$bench" --port "$port" --tags "$tags" --blocks "$blocks" --seconds "$seconds" >"$work/line"
    echo "$(cat "$work/line") $(cat "$work/time")" >>"$work/runs"
    [ "$(field errors <"$work/line")" = 0 ] || { echo "run $i: requests failed: $(cat "$work/line")" >&2; exit 1; }
done

printf '%6s %6s %12s %12s %14s %13s %13s %8s\n' tags blocks cycles/s requests/cyc cycle-med-ms cycle-max-ms cpu-ms/cycle rss-MiB
cps=$(field cycles_per_s <"$work/runs" | median)
rpc=$(field requests_per_cycle <"$work/runs" | median)
med=$(field cycle_median_ms <"$work/runs" | median)
max=$(field cycle_max_ms <"$work/runs" | median)
cpu=$(awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } print (v["user"] + v["sys"]) * 1000 / v["cycles"] }' "$work/runs" | median)
rss=$(field rss_kb <"$work/runs" | median)
printf '%6s %6s %12.1f %12s %14.2f %13.2f %13.3f %8.0f\n' "$tags" "$blocks" "$cps" "$rpc" "$med" "$max" "$cpu" "$((rss / 1024))"
echo "(medians of $runs runs of ${seconds}s; cpu-ms/cycle is the panel process only, start-up included)"
