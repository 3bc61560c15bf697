#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the benchmarks in Release (build-release/) and runs bench/compare
# twice: on the bundled Arabic list (data/ar/words.tsv) and on a second,
# larger Arabic list built here from Debian's aspell-ar-large (GPL-2, not
# shipped with this project): every stem of its dictionary that consists of
# the mapped Arabic letters, with frequencies from data/ar/corpus.txt as
# tools/make-wordlists.sh gives them; all words the text shows and one in
# seven of the others, about 143,000 words (the image must stay within the
# 22-bit address limit). The list is made once, in
# build-release/wordlists/ar-large.tsv.
#
# Each run repeats every benchmark 5 times and ends with the table of median
# ratios and targets. Extra arguments go to both runs (Google Benchmark
# flags, for example --benchmark_filter=Completion).
# Exit status: 0 when every target was met in both runs, 3 when one was
# missed, 1 on a setup failure.
set -eu
cd "$(dirname "$0")/.."
. ./tools/lib.sh
kestarin_install_deps --bench
kestarin_configure build-release -DCMAKE_BUILD_TYPE=Release -DKESTARIN_JAVA=OFF
kestarin_build build-release kestarin_compare kestarin-build-wordlists

large=build-release/wordlists/ar-large.tsv
if [ ! -s "$large" ]; then
    mkdir -p build-release/wordlists
    work=$(mktemp -d)
    build-release/tools/kestarin-build-wordlists count ar < data/ar/corpus.txt > "$work/counts.tsv"
    aspell -d ar-large dump master | sed 's,/.*,,' > "$work/stems.txt"
    build-release/tools/kestarin-build-wordlists merge ar "$work/counts.tsv" "$work/stems.txt" |
        awk -F '\t' '/^#/ { print; next } $2 > 1 { print; next } { if (n++ % 7 == 0) print }' \
        > "$large.tmp"
    mv "$large.tmp" "$large"
    rm -rf "$work"
fi

status=0
echo "== bench/compare on data/ar/words.tsv"
build-release/bench/kestarin_compare "$@" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 3 ] || exit "$status"
echo
echo "== bench/compare on $large (aspell-ar-large)"
second=0
build-release/bench/kestarin_compare --words="$large" "$@" || second=$?
[ "$second" -eq 0 ] || [ "$second" -eq 3 ] || exit "$second"
[ "$second" -eq 0 ] || status=$second
exit "$status"
