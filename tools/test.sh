#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing (everything beyond the demo's few packages:
# tools/install-deps.sh), builds everything and runs every test with ctest.
# Usage: tools/test.sh            (build in build/)
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
# The parts tools/demo.sh leaves out of build/ are switched on again.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTARIN_TESTS=ON -DKESTARIN_BENCH=ON -DKESTARIN_JAVA=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
