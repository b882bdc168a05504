#!/usr/bin/env bash
# Page-link benchmark: a project of N pages (62 objects each) and a header page, loaded with
# orvan-hmi --check, against the same project in which every page also links the header and
# holds a multi page link over all base pages. Prints the medians of interleaved runs, their
# ratio, and what the linked load built (objects, pages of multi links left to build when first
# shown, embedded-page warnings).
#
#   bench/pagelinks.sh [-r RUNS] [-n PAGES] [--no-build]
# Needs only bash, coreutils and /usr/bin/python3.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
pages=50
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        -r) runs=$2; shift 2 ;;
        -n) pages=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [-r RUNS] [-n PAGES] [--no-build]" >&2; exit 2 ;;
    esac
done

builddir=${ORVAN_BUILD_DIR:-$top/build}
[ "$build" = 1 ] && ORVAN_BUILD_DIR=$builddir "$top/tools/build.sh" >/dev/null
hmi=$builddir/app/orvan-hmi
[ -x "$hmi" ] || { echo "build first (or drop --no-build)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
/usr/bin/python3 "$top/bench/make-pagelink-project.py" "$work/plain" "$pages"
/usr/bin/python3 "$top/bench/make-pagelink-project.py" "$work/linked" "$pages" --links

# One run: appends its wall time in microseconds to $work/<label>.times.
measure() {
    local label=$1 project=$2 start end
    start=$(date +%s%N)
    "$hmi" --check "$project" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 )) >> "$work/$label.times"
}
for ((r = 1; r <= runs; ++r)); do
    measure plain "$work/plain"
    measure linked "$work/linked"
done

median() {
    sort -g "$1" | awk '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; print m }'
}
count() { "$hmi" --check "$1" 2>/dev/null | awk -v key="$2" '$1 == key ":" && !found { print $2; found = 1 }'; }
plain=$(median "$work/plain.times")
linked=$(median "$work/linked.times")
echo
echo "Page links: $pages pages and a header, medians of $runs interleaved --check runs, $(nproc) cores"
echo
printf '| %-34s | %9s | %9s | %13s | %8s |\n' Project "load s" objects "waiting pages" warnings
printf '|%s|%s|%s|%s|%s|\n' ------------------------------------ ----------: ----------: --------------: ---------:
for variant in plain linked; do
    t=$([ "$variant" = plain ] && echo "$plain" || echo "$linked")
    name=$([ "$variant" = plain ] && echo "without links" || echo "header link + multi link per page")
    printf '| %-34s | %9s | %9s | %13s | %8s |\n' "$name" "$(awk -v us="$t" 'BEGIN { printf "%.3f", us / 1e6 }')" \
        "$(count "$work/$variant" objects)" "$(count "$work/$variant" waitingLinkedPages)" \
        "$(count "$work/$variant" Warnings)"
done
echo
echo "linked / plain: $(awk -v a="$linked" -v b="$plain" 'BEGIN { printf "%.2f", a / b }') (goal: below 2)"
