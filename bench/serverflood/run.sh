#!/usr/bin/env bash
# Tag server flood benchmark: the panel's thread polls a pymodbus PLC (200 registers every
# 200 ms) and serves 7,600 tags; for 6 s it is quiet, then CLIENTS clients (4 processes) flood
# it with reads of ADDRESSES tags a message. A probe reads one tag every 100 ms throughout.
# Prints, quiet and under the flood: the probe's round trip, the poll period, and how late a
# 10 ms timer of the panel's thread ran (median and worst), and the most memory it held. The probe connects from 127.0.0.2,
# so the per-peer cap that the flood reaches on 127.0.0.1 does not refuse it.
#
#   bench/serverflood/run.sh [-c CLIENTS] [-a ADDRESSES] [--no-build]
# Needs bash, cmake and Debian's python3-pymodbus.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
clients=40
probeFrom=127.0.0.2
addresses=7600
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        -c) clients=$2; shift 2 ;;
        -a) addresses=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [-c CLIENTS] [-a ADDRESSES] [--no-build]" >&2; exit 2 ;;
    esac
done

projectBuild=${ORVAN_BUILD_DIR:-$top/build}
if [ "$build" = 1 ]; then
    cmake -S "$top" -B "$projectBuild" ${ORVAN_CMAKE_ARGS:-} -DORVAN_BENCH=ON >/dev/null
    cmake --build "$projectBuild" -j8 --target server-flood-bench >/dev/null
fi
bench=$projectBuild/bench/serverflood/server-flood-bench
flood="/usr/bin/python3 $top/bench/serverflood/flood.py"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

plcPort=$((21000 + $$ % 5000))
serverPort=$((plcPort + 5000))
/usr/bin/python3 "$top/tests/modbus/modbus_peer.py" server tcp "$plcPort" 1 &
pids+=($!)
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$plcPort") 2>/dev/null && break
    sleep 0.1
done

"$bench" --plc-port "$plcPort" --server-port "$serverPort" --seconds 17 --flood-at 6 >"$work/panel" &
panel=$!
sleep 1
$flood probe "$serverPort" 4.5 "$probeFrom" >"$work/quiet"
for _ in 1 2 3 4; do
    $flood flood "$serverPort" $((clients / 4)) "$addresses" 10 &
    pids+=($!)
done
sleep 1
$flood probe "$serverPort" 8 "$probeFrom" >"$work/flooded"
wait "$panel"

field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }
printf '%-8s %14s %12s %14s %12s %14s %12s %10s\n' phase probe-med-ms probe-max-ms poll-med-ms poll-max-ms late-med-ms late-max-ms probe-lost
for phase in quiet flood; do
    probe=$work/quiet
    [ "$phase" = flood ] && probe=$work/flooded
    printf '%-8s %14s %12s %14s %12s %14s %12s %10s\n' "$phase" \
        "$(field probe_median_ms <"$probe")" "$(field probe_max_ms <"$probe")" \
        "$(field "${phase}_poll_median_ms" <"$work/panel")" "$(field "${phase}_poll_max_ms" <"$work/panel")" \
        "$(field "${phase}_late_median_ms" <"$work/panel")" "$(field "${phase}_late_max_ms" <"$work/panel")" \
        "$(field probe_lost <"$probe")"
done
echo "($clients clients, $addresses addresses a message; the panel's process held at most $(field max_rss_mb <"$work/panel") MB)"
