#!/usr/bin/env bash
# Storage benchmark: a data logger model logs 2,000 tags into the SQLite database of a medium
# in a temporary folder.
#   steady      every second for SECONDS: CPU time against wall time (share of one core) and
#               the longest the GUI thread was held (sampling plus the worst timer lateness);
#   throughput  every 10 ms for 10 s: the rows (tag values) per second the writer sustains.
# Prints the median of RUNS runs of each, whole-process figures from /usr/bin/time.
#
#   bench/storage/run.sh [-r RUNS] [-s SECONDS] [-t TAGS] [--no-build]
# Needs only bash, coreutils, cmake and /usr/bin/time.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
runs=3
seconds=60
tags=2000
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        -r) runs=$2; shift 2 ;;
        -s) seconds=$2; shift 2 ;;
        -t) tags=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [-r RUNS] [-s SECONDS] [-t TAGS] [--no-build]" >&2; exit 2 ;;
    esac
done

projectBuild=${ORVAN_BUILD_DIR:-$top/build}
if [ "$build" = 1 ]; then
    ORVAN_BUILD_DIR=$projectBuild ORVAN_CMAKE_ARGS="${ORVAN_CMAKE_ARGS:-} -DORVAN_BENCH=ON" "$top/tools/build.sh" >/dev/null
fi
bench=$projectBuild/bench/storage/storage-bench
# The storage layer names its database on start; the table is the output here.
export QT_LOGGING_RULES="orvan.storage.info=false"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

run_case() { # name period seconds
    local name=$1 period=$2 secs=$3
    : >"$work/$name.out"
    for i in $(seq "$runs"); do
        rm -rf "$work/db"
        /usr/bin/time -f "time user=%U sys=%S wall=%e rss_kb=%M" -o "$work/time" \
            "$bench" --dir "$work/db" --tags "$tags" --period-ms "$period" --seconds "$secs" >"$work/line"
        echo "$(cat "$work/line") $(sed -n 's/^time //p' "$work/time")" >>"$work/$name.out"
    done
}

run_case steady 1000 "$seconds"
run_case throughput 10 10

printf '%-11s %6s %9s %12s %11s %12s %12s %10s\n' case tags period rows/s cpu%core gui-max-ms sample-ms rss-MiB
for name in steady throughput; do
    period=1000; [ "$name" = throughput ] && period=10
    rows=$(field rows_per_s <"$work/$name.out" | median)
    cpu=$(awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } print (v["user"] + v["sys"]) / v["wall"] * 100 }' "$work/$name.out" | median)
    stall=$(awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } m = v["gui_stall_max_ms"]; if (v["sample_max_ms"] > m) m = v["sample_max_ms"]; print m }' "$work/$name.out" | median)
    sample=$(field sample_median_ms <"$work/$name.out" | median)
    rss=$(field rss_kb <"$work/$name.out" | median)
    printf '%-11s %6s %7sms %12s %11.2f %12s %12s %10.0f\n' "$name" "$tags" "$period" "$rows" "$cpu" "$stall" "$sample" "$((rss / 1024))"
done
echo "(medians of $runs runs; every run committed every value it took and dropped none, or it failed)"
