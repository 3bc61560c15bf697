#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing (everything beyond the demo's few packages:
# tools/install-deps.sh), builds everything and runs every test with ctest.
# Usage: tools/test.sh            (build in build/)
set -eu
cd "$(dirname "$0")/.."
. ./tools/lib.sh
kestarin_install_deps
# The parts tools/demo.sh leaves out of build/ are switched on again.
kestarin_configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTARIN_TESTS=ON -DKESTARIN_BENCH=ON -DKESTARIN_JAVA=ON
kestarin_build build
kestarin_test build
