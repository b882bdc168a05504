#!/usr/bin/env bash
# Builds the ThreadSanitizer tree (build-tsan/, or $ORVAN_TSAN_BUILD_DIR) and runs the tests that
# run scripts, tags, subscriptions, storage writers and the servers across threads RUNS times in a row
# (default 20), stopping at the first report or failure. A race that shows once in a few runs
# needs many runs to show.
#   tools/tsan-loop.sh [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
build=${ORVAN_TSAN_BUILD_DIR:-$top/build-tsan}
targets=(tst_scriptmanager tst_tags tst_subscriptions tst_alarms tst_storage tst_gpcommserver tst_modbusserver)
tests="^($(IFS='|'; echo "${targets[*]}"))\$"

"$top/tools/setup.sh"
# Only these tests and the libraries they link: the rest of the tree adds build time, not cover.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVAN_TSAN=ON ${ORVAN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

cd "$build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for run in $(seq 1 "$runs"); do
    # halt_on_error (set by tests/CMakeLists.txt) makes a report fail its test; the grep also
    # catches a report from a process that exited cleanly anyway.
    if ! QT_QPA_PLATFORM=offscreen ctest -R "$tests" --output-on-failure -j "$(nproc)" >"$log" 2>&1 \
        || grep -q "WARNING: ThreadSanitizer" "$log"; then
        cat "$log"
        echo "tsan-loop: run $run of $runs failed"
        exit 1
    fi
    echo "tsan-loop: run $run of $runs clean ($(grep -c 'Passed' "$log") tests)"
done
echo "tsan-loop: $runs runs without a report"
