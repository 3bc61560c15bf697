#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the libFuzzer targets (tests/fuzz/, clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for SECONDS
# (default 60), starting from its committed corpus in tests/fuzz/corpus/.
# New inputs go to build-fuzz/fuzz-work/<target>/corpus, crashes to
# build-fuzz/fuzz-work/<target>/artifacts; the committed corpus is not
# touched. Prints the executions of each target; fails if any target found a
# crash, a leak, a timeout or a model mismatch.
#
# Usage: tools/fuzz.sh [SECONDS [TARGET...]]
#   e.g. tools/fuzz.sh 300 ContextDictFuzz
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets="$*"
if [ -z "$targets" ]; then
    targets=$(ls tests/fuzz/corpus)
fi

. ./tools/lib.sh
kestarin_install_deps
CC=clang CXX=clang++ kestarin_configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTARIN_FUZZ=ON -DKESTARIN_JAVA=OFF -DKESTARIN_BENCH=OFF
build_targets=""
for t in $targets; do build_targets="$build_targets fuzz_$t"; done
# shellcheck disable=SC2086
kestarin_build build-fuzz $build_targets

summary=build-fuzz/fuzz-summary.txt
: >"$summary"
status=0
for t in $targets; do
    work=build-fuzz/fuzz-work/$t
    mkdir -p "$work/corpus" "$work/artifacts"
    if build-fuzz/tests/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
            "$work/corpus" "tests/fuzz/corpus/$t" >"$work/log" 2>&1; then
        result=ok
    else
        result=FAILED
        status=1
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    printf '%-24s %-6s %12s executions in %ss\n' "$t" "$result" "${execs:-?}" "$seconds" \
        | tee -a "$summary"
    if [ "$result" = FAILED ]; then
        grep -E -A25 'FUZZ_CHECK|ERROR:|runtime error|SUMMARY' "$work/log" | head -60
        echo "Log: $work/log  Inputs: $work/artifacts/"
    fi
done
exit $status
