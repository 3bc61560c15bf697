#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The main job, on the bundled data: installs what is missing of what it
# needs alone (tools/install-deps.sh --demo: a compiler, CMake, Ninja and
# three libraries), builds the kestarin tool alone (about 12 s on two
# cores from an empty build/; the tests, benchmarks and Java parts are left
# out of the configuration, tools/test.sh adds them),
# compiles the Arabic dictionary from data/ar/words.tsv, prints the
# suggestions for a few typed Arabic words (with the nearby keys of the
# standard Arabic layout) and a few English ones, learns the sample text
# into a fresh context database and prints next-word suggestions.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh --demo
# run LOG COMMAND...: runs COMMAND with its output in LOG, and shows the log
# when the command fails.
run() {
    log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "demo: failed: $*" >&2
        exit 1
    fi
}
echo "== Building the tool (build/tools/kestarin)"
mkdir -p build
run build/demo-configure.log cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTARIN_TESTS=OFF -DKESTARIN_BENCH=OFF -DKESTARIN_JAVA=OFF
run build/demo-build.log cmake --build build --target kestarin
KESTARIN=build/tools/kestarin
OUT=build/demo
mkdir -p "$OUT"

echo "== Compiling the Arabic dictionary (data/ar/words.tsv)"
"$KESTARIN" makedict data/ar/words.tsv -o "$OUT/ar.dict"

# suggest TYPED NOTE [OPTIONS]: one search on the Arabic dictionary.
suggest() {
    typed=$1
    note=$2
    shift 2
    echo
    echo "-- typed $typed: $note"
    # The first line is the word as typed, then the suggestions.
    result=$("$KESTARIN" suggest "$OUT/ar.dict" "$typed" --max 5 "$@")
    echo "$result"
    if [ "$(printf '%s\n' "$result" | grep -c '	[0-9]*$')" -eq 0 ]; then
        echo "(no suggestion: no stored word goes with exactly these keys)"
    fi
}

echo
echo "== The word as typed (in the dictionary or not), then the suggestions,"
echo "   word and score, best first; each typed letter also stands for the keys"
echo "   around it on the Arabic layout"
suggest "كتا" "the keys searched, then completions of kaf-teh-alef" --show-keys
suggest "مرجبا" "jeem pressed for its neighbour hah: marhaba"
suggest "السلان" "noon pressed for its neighbour meem: al-salam"
suggest "الاتسان" "teh pressed for its neighbour noon: al-insan"
suggest "الاتسان" "the same without the nearby keys" --no-neighbours

echo
echo "== The English dictionary (data/en/words.tsv), QWERTY neighbours"
"$KESTARIN" makedict data/en/words.tsv -o "$OUT/en.dict"
echo
echo "-- typed wprk: p is beside o"
"$KESTARIN" suggest "$OUT/en.dict" wprk --max 3
echo
echo "-- typed Thw: a capital first letter raises the suggestions"
"$KESTARIN" suggest "$OUT/en.dict" Thw --max 3

echo
echo "== Learning data/ar/sample-text.txt into a fresh context database"
rm -f "$OUT/context.db"
"$KESTARIN" learn "$OUT/context.db" data/ar/sample-text.txt

# next PREVIOUS [TYPED] NOTE: the context dictionary's suggestions.
next() {
    echo
    if [ $# -eq 3 ]; then
        echo "-- after $1, typed $2: $3"
        "$KESTARIN" next "$OUT/context.db" "$1" "$2" --max 5
    else
        echo "-- after $1: $2"
        "$KESTARIN" next "$OUT/context.db" "$1" --max 5
    fi
}

echo
echo "== Next words, word and score: (1000 / age + times seen) x 2, times the"
echo "   typed-letter factor for each typed letter the word starts with"
next "حقوق" "the words that followed huquq in the text"
next "في" "the words that followed fi"
next "في" "ال" "those of them that start with alef-lam"
next "لكل" "فرج" "the last key missed: jeem typed for its neighbour dal, fard"
