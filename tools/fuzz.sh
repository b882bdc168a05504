#!/usr/bin/env bash
# Runs the libFuzzer target of one kind for a number of seconds: tools/fuzz.sh KIND SECONDS.
# Builds into build-fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer).
# Seeds are the kind's fixtures and tests/fuzz/corpus/KIND; new inputs go to
# build-fuzz/corpus/KIND and a crash to build-fuzz/crash-*: add its reproducer to
# tests/fuzz/corpus/KIND with the fix.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 KIND SECONDS (KIND: xpr xdv dbx sif sec mbs itf xsf aif pgs glb lgr xpg sdf gps xsva lif project)" >&2
    exit 2
fi
kind=$1
seconds=$2
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVAN_FUZZ_BUILD_DIR:-$top/build-fuzz}
"$top/tools/setup.sh"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVAN_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "fuzz_$kind"
seeds=()
for dir in "$top/tests/fuzz/corpus/$kind" "$top/tests/fixtures/$kind"; do
    [ -d "$dir" ] && seeds+=("$dir")
done
mkdir -p "$build/corpus/$kind"
# Leaks are left to the replay of the corpus in the sanitizer run of .ci/run, which checks
# them with full stacks; here they would slow every input down. ORVAN_FUZZ_LEAKS=1 checks them.
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
if [ "${ORVAN_FUZZ_LEAKS:-0}" = 1 ]; then
    export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
else
    export ASAN_OPTIONS="detect_leaks=0"
fi
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$build"
exec "./tests/fuzz/fuzz_$kind" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$build/" "$build/corpus/$kind" "${seeds[@]}"
