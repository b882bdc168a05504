#!/usr/bin/env bash
# Hardening benchmark: the demo project with one thing made extreme (bench/make-hardening-project.py),
# loaded with orvan-hmi --check under /usr/bin/time -v; prints wall time, peak memory and exit
# status per case. With --hmi, another binary (an older build, say) is measured instead.
#
#   bench/hardening.sh [--hmi BINARY] [--no-build] [CASE...]
#   CASE is KIND=N as make-hardening-project.py takes them, e.g. wide-trend=1000000 popups=250
# Needs bash, /usr/bin/time and /usr/bin/python3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
builddir=${ORVAN_BUILD_DIR:-$top/build}
hmi=$builddir/app/orvan-hmi
build=1
cases=()
while [ $# -gt 0 ]; do
    case "$1" in
        --hmi) hmi=$2; build=0; shift 2 ;;
        --no-build) build=0; shift ;;
        *) cases+=("$1"); shift ;;
    esac
done
[ ${#cases[@]} -gt 0 ] || cases=(wide-trend=1000000 wide-trend=2147483647 grid=100000 popups=125 popups=250
                                 popups=500 tags=100000 strings=100000)
[ "$build" = 1 ] && ORVAN_BUILD_DIR=$builddir "$top/tools/build.sh" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-24s %10s %12s %6s\n' case "wall s" "peak MB" exit
for item in "${cases[@]}"; do
    kind=${item%%=*}
    count=${item#*=}
    /usr/bin/python3 "$top/bench/make-hardening-project.py" "$work/project" "$kind" "$count"
    status=0
    QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/time" "$hmi" --check "$work/project" \
        >/dev/null 2>"$work/err" || status=$?
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time" \
        | awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.2f", s }')
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    printf '%-24s %10s %12.0f %6s\n' "$item" "$wall" "$((peak / 1024))" "$status"
done
