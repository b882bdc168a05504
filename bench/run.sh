#!/usr/bin/env bash
# Load benchmark: builds the panel and the DOM baseline, generates synthetic projects and prints,
# per project size, the median of interleaved runs of
#   dom     a bare single-threaded QDomDocument::setContent of the same files (the baseline),
#   check   orvan-hmi --check (validation on),
#   skip    orvan-hmi --check --skip-validation,
#   shot    orvan-hmi --screenshot (start page up to its first frame written),
# with each time as a ratio of the baseline, the peak RSS, and CPU time against wall time; then
# the first frame of each size against that of the smallest, with the peak RSS of a panel that
# has shown it.
# A last row loads a project with many tags and gives the memory each tag costs.
#
#   bench/run.sh [-r RUNS] [-s "20 200 500 2000"] [-t TAGS] [--no-build]
# ORVAN_HMI=path measures another orvan-hmi (an older build, for a before/after table).
# Needs only bash, coreutils, /usr/bin/time and /usr/bin/python3.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
sizes="20 200 500 2000"
tags=200000
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        -r) runs=$2; shift 2 ;;
        -s) sizes=$2; shift 2 ;;
        -t) tags=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [-r RUNS] [-s \"SIZES\"] [-t TAGS] [--no-build]" >&2; exit 2 ;;
    esac
done
[ "$runs" -ge 5 ] || echo "note: fewer than 5 runs; medians are rough" >&2

builddir=${ORVAN_BUILD_DIR:-$top/build}
if [ "$build" = 1 ]; then
    ORVAN_BUILD_DIR=$builddir "$top/tools/build.sh" >/dev/null
    cmake -S "$top/bench" -B "$builddir/bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$builddir/bench" -j "$(nproc)" >/dev/null
fi
hmi=${ORVAN_HMI:-$builddir/app/orvan-hmi}
dom=$builddir/bench/dom-parse
[ -x "$hmi" ] && [ -x "$dom" ] || { echo "build first (or drop --no-build)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

for n in 1 $sizes; do
    /usr/bin/python3 "$top/bench/make-project.py" "$work/p$n" "$n"
done
/usr/bin/python3 "$top/bench/make-project.py" "$work/ptags" 1 "$tags"
# The generator gives each page ten tags: the smallest project again, with the tag database of
# the largest, tells the pages' share of the first frame from the tags'.
smallest=${sizes%% *}
largest=${sizes##* }
/usr/bin/python3 "$top/bench/make-project.py" "$work/same" "$smallest" "$((largest * 10))"

# One measured run: appends "wall cpu rssKiB" to $work/<label>.
measure() {
    local label=$1; shift
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S %M' -o "$work/time.out" "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    read -r user sys rss < <(tail -n 1 "$work/time.out")
    echo "$(( (end - start) / 1000 )) $user $sys $rss" >> "$work/$label"
}

for ((r = 1; r <= runs; ++r)); do
    for n in 1 $sizes; do
        measure "dom.$n" "$dom" "$work/p$n"
        measure "check.$n" "$hmi" --check "$work/p$n"
        measure "skip.$n" "$hmi" --check --skip-validation "$work/p$n"
        measure "shot.$n" "$hmi" --screenshot "$work/shot.png" "$work/p$n"
    done
    measure "tags" "$hmi" --check "$work/ptags"
    measure "shot.same" "$hmi" --screenshot "$work/shot.png" "$work/same"
done

# median FILE COLUMN: median of that column (1 wall µs, 2 user s, 3 sys s, 4 rss KiB, 5 cpu s).
median() {
    awk -v c="$2" '{ v = (c == 5) ? $2 + $3 : $c; print v }' "$1" | sort -g |
        awk '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; print m }'
}
seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

empty_rss=$(median "$work/check.1" 4)
echo
echo "orvan-hmi load benchmark: medians of $runs interleaved runs, $(nproc) cores"
echo "ratios are against the bare DOM parse of the same files, measured in the same run"
echo
printf '| %5s | %8s | %16s | %16s | %16s | %9s | %12s | %14s |\n' \
    Pages "DOM s" "--check s (x)" "--skip-val s (x)" "1st frame s (x)" "RSS MiB" "MiB/page" "check CPU/wall"
printf '|%s|%s|%s|%s|%s|%s|%s|%s|\n' ------: ---------: -----------------: -----------------: \
    -----------------: ----------: -------------: ---------------:
for n in $sizes; do
    d=$(median "$work/dom.$n" 1)
    c=$(median "$work/check.$n" 1)
    s=$(median "$work/skip.$n" 1)
    f=$(median "$work/shot.$n" 1)
    rss=$(median "$work/check.$n" 4)
    cpu=$(median "$work/check.$n" 5)
    printf '| %5s | %8s | %9s (%5s) | %9s (%5s) | %9s (%5s) | %9s | %12s | %14s |\n' "$n" \
        "$(seconds "$d")" "$(seconds "$c")" "$(ratio "$c" "$d")" "$(seconds "$s")" "$(ratio "$s" "$d")" \
        "$(seconds "$f")" "$(ratio "$f" "$d")" "$(mib "$rss")" \
        "$(awk -v a="$rss" -v b="$empty_rss" -v n="$n" 'BEGIN { printf "%.3f", (a - b) / 1024 / n }')" \
        "$(awk -v c="$cpu" -v w="$c" 'BEGIN { printf "%.2f", c * 1e6 / w }')"
done
tag_rss=$(median "$work/tags" 4)
echo
echo "Tags: $tags tags load with peak RSS $(mib "$tag_rss") MiB," \
    "$(awk -v a="$tag_rss" -v b="$empty_rss" -v t="$tags" 'BEGIN { printf "%.0f", (a - b) * 1024 / t }') bytes a tag" \
    "above the 1-page project ($(mib "$empty_rss") MiB); --check $(seconds "$(median "$work/tags" 1)") s"

frame0=$(median "$work/shot.$smallest" 1)
shot_rss=$(median "$work/shot.1" 4)
echo
echo "First frame against the $smallest-page project; RSS of the panel at its first frame (1 page: $(mib "$shot_rss") MiB)"
echo
printf '| %5s | %12s | %14s | %9s | %12s |\n' Pages "1st frame s" "x $smallest pages" "RSS MiB" "MiB/page"
printf '|%s|%s|%s|%s|%s|\n' ------: -------------: ---------------: ----------: -------------:
for n in $sizes; do
    f=$(median "$work/shot.$n" 1)
    rss=$(median "$work/shot.$n" 4)
    printf '| %5s | %12s | %14s | %9s | %12s |\n' "$n" "$(seconds "$f")" "$(ratio "$f" "$frame0")" "$(mib "$rss")" \
        "$(awk -v a="$rss" -v b="$shot_rss" -v n="$n" 'BEGIN { printf "%.3f", (a - b) / 1024 / n }')"
done
same=$(median "$work/shot.same" 1)
echo
echo "With the tag database of the $largest-page project ($((largest * 10)) tags), the $smallest-page project shows its" \
    "first frame in $(seconds "$same") s: the $largest-page project takes $(ratio "$(median "$work/shot.$largest" 1)" "$same")x that"
