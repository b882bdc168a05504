#!/usr/bin/env bash
# Checks that the folders of runtime/ stand in layers: no folder includes a header of a folder
# that includes one of its own, directly (a two-way tie) or through others (a loop). On a tie
# or a loop it names them, with a file of each side, and exits 1; otherwise it prints the
# folders lowest first. A folder's subfolders (devices/modbus) count as the folder.
#   tools/check-layering.sh [FOLDER]    (runtime/ by default)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "${1:-$top/runtime}"

folders=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)

# "from to file": one file of each folder that includes a header of another folder.
edges=$(grep -rEo --include='*.h' --include='*.cpp' '^#include "[a-z]+/' . |
    awk -F: -v folders="$folders" '
        BEGIN { n = split(folders, list, "\n"); for (i = 1; i <= n; i++) known[list[i]] = 1 }
        {
            path = $1; sub(/^\.\//, "", path); split(path, part, "/")
            to = $2; sub(/^#include "/, "", to); sub(/\/$/, "", to)
            if (part[1] != to && (to in known) && !((part[1], to) in seen)) {
                seen[part[1], to] = 1; print part[1], to, path
            }
        }' | sort)

status=0
while read -r from to file; do
    [ -n "$from" ] || continue
    back=$(awk -v from="$from" -v to="$to" '$1 == to && $2 == from { print $3 }' <<<"$edges")
    if [ -n "$back" ] && [[ "$from" < "$to" ]]; then
        echo "tie: $from <-> $to ($file includes $to/, $back includes $from/)"
        status=1
    fi
done <<<"$edges"

# tsort lists the folders included before those that include them, and names a loop if any.
if ! order=$( (awk '{ print $2, $1 }' <<<"$edges"; for f in $folders; do echo "$f $f"; done) | tsort 2>&1); then
    awk '/^tsort: .*input contains a loop/ { if (loop) print loop; loop = "loop:"; next }
         /^tsort: / { sub(/^tsort: /, ""); loop = loop " " $0 }
         END { if (loop) print loop }' <<<"$order"
    echo "(includes between folders: $(awk '{ printf "%s%s -> %s", sep, $1, $2; sep = ", " }' <<<"$edges"))"
    status=1
fi
if [ "$status" -eq 0 ]; then
    echo "runtime folders, lowest first: $(echo $order)"
fi
exit "$status"
