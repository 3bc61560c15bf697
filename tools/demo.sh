#!/bin/sh
# The main job: installs what is missing, builds the tools and runs them on
# the bundled data.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
echo "(the demo is filled in as the tools land)"
