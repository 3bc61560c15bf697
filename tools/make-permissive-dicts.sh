#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Compiles a dictionary image from every word list that data/licenses.tsv
# marks as permissive, and from no other: images an app may ship under any
# license (keeping the notices of NOTICE). Images go to OUTDIR (default
# build/permissive/), named after their lists (en-words.dict, ...); a line
# per image is printed.
#
# Usage: tools/make-permissive-dicts.sh [OUTDIR]
#   KESTARIN=path/to/kestarin to use another build of the tool
#   (default: build/tools/kestarin, built when missing).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/permissive}
tool=${KESTARIN:-$root/build/tools/kestarin}
if [ ! -x "$tool" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" --target kestarin
fi
mkdir -p "$out"
# Fields are TAB-separated (the fourth names the sources, for people);
# comment lines start with '#'.
tab=$(printf '\t')
grep -v '^#' "$root/data/licenses.tsv" | while IFS="$tab" read -r list license permissive sources; do
    [ -n "$list" ] || continue
    if [ "$permissive" != yes ]; then
        echo "skipped $list ($license)"
        continue
    fi
    image="$out/$(echo "$list" | sed 's|/|-|g; s|\.tsv$|.dict|')"
    "$tool" makedict "$root/data/$list" -o "$image" >/dev/null
    echo "$image: from $list ($license)"
done
