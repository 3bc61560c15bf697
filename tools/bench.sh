#!/bin/sh
# Builds the benchmarks in Release (build-release/) and runs bench/kestarin_compare:
# the engine beside marisa-trie and beside plain sqlite3 floors, 5
# repetitions of each benchmark, then the table of median ratios and
# targets. Extra arguments go to the kestarin_compare binary (Google Benchmark flags,
# for example --benchmark_filter=Completion).
# Exit status: that of kestarin_compare (0 all targets met, 3 a target missed).
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTARIN_JAVA=OFF >/dev/null
cmake --build build-release --target kestarin_compare
exec build-release/bench/kestarin_compare "$@"
