#!/usr/bin/env bash
# MQTT publishing benchmark against a mosquitto broker on a loopback port:
#   one panel   10,000 tags, each changing 10 times a second;
#   50 panels   the same tags shared by 50 bridges (50 clients) into the one broker.
# For each: tag writes and messages published a second, the CPU of the publishing process as a
# share of one core, and the messages a mosquitto_sub received a second with their latency
# from the tag change (median, 95th percentile and maximum).
#
#   bench/mqtt.sh [-t TAGS] [-r RATE] [-s SECONDS] [--no-build]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
tags=10000
rate=10
seconds=10
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        -t) tags=$2; shift 2 ;;
        -r) rate=$2; shift 2 ;;
        -s) seconds=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [-t TAGS] [-r RATE] [-s SECONDS] [--no-build]" >&2; exit 2 ;;
    esac
done

projectBuild=${ORVAN_BUILD_DIR:-$top/build}
if [ "$build" = 1 ]; then
    ORVAN_BUILD_DIR=$projectBuild ORVAN_CMAKE_ARGS="${ORVAN_CMAKE_ARGS:-} -DORVAN_BENCH=ON" "$top/tools/build.sh" >/dev/null
fi
bench=$projectBuild/bench/mqtt/mqtt-bench

work=$(mktemp -d)
broker=""
subscriber=""
cleanup() {
    [ -n "$subscriber" ] && kill "$subscriber" 2>/dev/null || true
    [ -n "$broker" ] && kill "$broker" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\nmax_queued_messages 0\n' "$port" >"$work/broker.conf"
mosquitto -c "$work/broker.conf" >"$work/broker.log" 2>&1 &
broker=$!
sleep 0.5

printf '| scenario | tags | writes/s | published/s | CPU (one core) | received/s | latency median | p95 | max |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for panels in 1 50; do
    out=$work/sub-$panels.txt
    # %U: the time of arrival (seconds.nanoseconds); the payload holds the write's time in ms.
    mosquitto_sub -h 127.0.0.1 -p "$port" -t 'bench/#' -F '%U %p' >"$out" &
    subscriber=$!
    sleep 0.5
    figures=$(QT_LOGGING_RULES="orvan.mqtt.info=false" "$bench" "$port" "$tags" "$rate" "$seconds" "$panels")
    sleep 0.5
    kill "$subscriber"; wait "$subscriber" 2>/dev/null || true
    subscriber=""
    read -r _ writes _ published _ cpu <<<"$figures"
    # Messages of the run proper (retained start values have a value of 0) and their latency.
    awk '{ match($0, /"value":[0-9.e+]+/); v = substr($0, RSTART + 8, RLENGTH - 8) + 0;
           if (v > 0) printf "%.3f\n", $1 * 1000 - v }' "$out" | sort -n >"$work/latency"
    stats=$(awk -v seconds="$seconds" '{ lat[NR] = $1 }
        END {
          if (NR == 0) { print "0 - - -"; exit }
          printf "%.0f %.1f %.1f %.1f\n", NR / seconds, lat[int(NR * 0.5) + 1], lat[int(NR * 0.95) + 1], lat[NR] }' "$work/latency")
    read -r received median p95 max <<<"$stats"
    label=$([ "$panels" = 1 ] && echo "one panel" || echo "$panels panels")
    printf '| %s | %s | %s | %s | %s | %s | %s ms | %s ms | %s ms |\n' "$label" "$tags" "$writes" "$published" "$cpu" \
        "$received" "$median" "$p95" "$max"
done
