#!/bin/sh
# The main job: installs what is missing, builds the tools and the sample
# dictionary (compiled from data/sample/arabic-small.tsv) and prints the
# suggestions for a few typed words.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
KESTARIN=build/tools/kestarin
IMAGE=build/data/sample/arabic-small.dict

# suggest TYPED [OPTIONS]: one search, printed under a heading.
suggest() {
    echo "== typed: $*"
    "$KESTARIN" suggest "$IMAGE" "$@"
}

suggest "كت"                 # completions of kaf-teh
suggest "السل"               # completions of al-sal
suggest "كتن" -n 3=بم        # the last key missed: noon typed, beh and meem nearby
suggest "مكتب"               # the typed word itself is not offered, its completion is
suggest "Hel"                # a capital first key raises the first letter
suggest "cant"               # the stored apostrophe is passed over
