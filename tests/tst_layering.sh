#!/usr/bin/env bash
# The layering check passes on runtime/, and names a two-way tie and a longer loop when a
# small tree has them.
#   tests/tst_layering.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
check=$source_dir/tools/check-layering.sh

bash "$check"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
header() { mkdir -p "$tree/$(dirname "$1")"; printf '#pragma once\n%s\n' "${@:2}" >"$tree/$1"; }
header a/A.h '#include "b/B.h"'
header b/B.h '#include "a/A.h"' '#include <QObject>'
header c/C.h '#include "d/D.h"'
header d/sub/D.h '#include "e/E.h"'
header e/E.cpp '#include "c/C.h"' '#include "e/E.h"' '#include "notafolder/X.h"'
header f/F.h '#include "c/C.h"'

status=0
out=$(bash "$check" "$tree") || status=$?
echo "$out"
[ "$status" -eq 1 ] || { echo "FAIL: ties and loops were not refused (exit $status)"; exit 1; }
grep -q '^tie: a <-> b (a/A.h includes b/, b/B.h includes a/)$' <<<"$out" ||
    { echo "FAIL: the tie of a and b is not named"; exit 1; }
loop=$(grep '^loop: .*c' <<<"$out") || { echo "FAIL: the loop of c, d and e is not reported"; exit 1; }
for folder in c d e; do
    grep -qw "$folder" <<<"$loop" || { echo "FAIL: $folder is not named in the loop"; exit 1; }
done
! grep -qw f <<<"$loop" || { echo "FAIL: f, which only includes the loop, is named in it"; exit 1; }
! grep -q 'tie: .*[cdef] <->' <<<"$out" || { echo "FAIL: a one-way include was called a tie"; exit 1; }
echo "PASS"
