#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The suggestion quality on text the bundled lists were not built from:
# fetches the held-out text (the Arabic gettext catalogues of Debian
# packages that data/ar/corpus.txt does not take, and for English their
# original strings), compiles the bundled word lists, and runs
# build/bench/kestarin_quality_eval for Arabic and English beside hunspell
# (hunspell-ar, hunspell-en-us) on the same noisy words. docs/quality.md
# explains the method and keeps the figures of the last run.
#
# Usage: bench/quality/run.sh [WORDS]   (words tested per language, default 2000)
#        KEEP_WORK=1 bench/quality/run.sh   (keeps the download folder)
# Installs what is missing with apt-get; downloads about 30 MB of packages
# (fetched with `apt-get download`, unpacked with dpkg-deb, never installed).
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)
WORDS=${1:-2000}

# Held out: none of these is a source of data/ (tools/make-wordlists.sh).
HELD_PKGS="evince-common gedit-common gnome-maps gnome-shell-common inkscape
nautilus-data rhythmbox-data totem-common yelp"
NEED="hunspell hunspell-ar hunspell-en-us libhunspell-dev"

./tools/install-deps.sh
# shellcheck disable=SC2086
./tools/apt-install.sh --for "bench/quality/run.sh" $NEED

echo "== Building (Release)" >&2
cmake -S . -B build-quality -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-quality --target kestarin kestarin-build-wordlists kestarin_quality_eval >/dev/null
B=$root/build-quality/tools/kestarin-build-wordlists
E=$root/build-quality/bench/kestarin_quality_eval

work=$(mktemp -d)
if [ "${KEEP_WORK:-}" = "" ]; then
    trap 'rm -rf "$work"' EXIT
else
    echo "work folder: $work" >&2
fi
cd "$work"
# shellcheck disable=SC2086
apt-get download $HELD_PKGS >/dev/null 2>&1 || apt-get download $HELD_PKGS
mo_files=""
echo "Held-out sources:"
for deb in *.deb; do
    name=${deb%%_*}
    mkdir -p "x/$name"
    dpkg-deb -x "$deb" "x/$name"
    echo "- $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"
    mo_files="$mo_files $(find "x/$name" -path '*/ar/LC_MESSAGES/*.mo' | LC_ALL=C sort)"
done
# shellcheck disable=SC2086
$B extract ar $mo_files > ar-held.txt
# shellcheck disable=SC2086
$B extract en $mo_files > en-held.txt
"$root/build-quality/tools/kestarin" makedict "$root/data/ar/words.tsv" -o ar.dict >&2
"$root/build-quality/tools/kestarin" makedict "$root/data/en/words.tsv" -o en.dict >&2

echo
echo "### Arabic ($WORDS words of the held-out text)"
echo
"$E" --lang ar --dict ar.dict --layout "$root/data/layouts/arabic.txt" --text ar-held.txt \
    --train "$root/data/ar/corpus.txt" --list "$root/data/ar/words.tsv" --words "$WORDS" \
    --hunspell /usr/share/hunspell/ar.aff /usr/share/hunspell/ar.dic
echo
echo "### English ($WORDS words of the held-out text)"
echo
"$E" --lang en --dict en.dict --layout "$root/data/layouts/qwerty.txt" --text en-held.txt \
    --list "$root/data/en/words.tsv" --words "$WORDS" \
    --hunspell /usr/share/hunspell/en_US.aff /usr/share/hunspell/en_US.dic
