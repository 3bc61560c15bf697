#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The keystroke saving rate of the suggestion strip beside Presage 3-gram
# with its recency predictor and a unigram floor, Arabic and English, with
# and without typos (build-ksr/bench/kestarin_ksr; docs/quality.md explains
# the method). Training: data/ar/corpus.txt for Arabic, for English the
# original strings of the catalogues that corpus.txt was made from
# (tools/make-wordlists.sh). Held out: the catalogues of other packages
# (bench/quality/run.sh), Arabic and their English originals.
#
# Usage: bench/ksr/run.sh [WORDS]        (held-out words per language, default 3000)
#        bench/ksr/run.sh --fit [WORDS]  (fits the strip's weights on the training texts only)
# KSR_ARGS adds options of kestarin_ksr (e.g. KSR_ARGS="--weight startWeight=0").
# Downloads about 80 MB of Debian packages once (apt-get download, into
# build-ksr/downloads; unpacked with dpkg-deb, never installed). Ends with
# one line per run, "ksr LANG TYPOS strip=X presage=Y floor=Z" (and
# "ksr-every-kind ..." for the run with typos of every kind), and writes
# the tables into docs/quality.md between its ksr markers; the per-word log
# (kestarin_ksr --log) is build-ksr/ksr-work/words.log.
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)
MODE=run
if [ "${1:-}" = "--fit" ]; then MODE=fit; shift; fi
WORDS=${1:-3000}

TRAIN_PKGS="libreoffice-l10n-ar gimp-data gnucash-common evolution-common
vlc-l10n libgtk-3-common gramps plasma-workspace-data kdenlive-data
audacity-data filezilla-common kstars-data pidgin-data
gnome-control-center-data gnome-software-common shotwell-common"
HELD_PKGS="evince-common gedit-common gnome-maps gnome-shell-common inkscape
nautilus-data rhythmbox-data totem-common yelp"

for tool in text2ngram; do
    command -v $tool >/dev/null 2>&1 || {
        SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
        $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends presage libpresage-dev
    }
done

echo "== Building (Release)" >&2
cmake -S . -B build-ksr -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-ksr --target kestarin kestarin-build-wordlists kestarin_ksr >/dev/null
B=$root/build-ksr/tools/kestarin-build-wordlists
K=$root/build-ksr/bench/kestarin_ksr
work=$root/build-ksr/ksr-work
dl=$root/build-ksr/downloads
mkdir -p "$work" "$dl"
# Presage's database is built again from the training text of this run.
[ "$MODE" = run ] && rm -f "$work"/presage-*.db

cd "$dl"
# shellcheck disable=SC2086
for p in $TRAIN_PKGS $HELD_PKGS; do
    ls "${p}"_*.deb >/dev/null 2>&1 || apt-get download "$p" >/dev/null 2>&1 || apt-get download "$p"
done
catalogues() { # PACKAGES
    for p in "$@"; do
        deb=$(ls "${p}"_*.deb | head -n 1)
        [ -d "x/$p" ] || { mkdir -p "x/$p"; dpkg-deb -x "$deb" "x/$p"; }
        find "x/$p" -path '*/ar/LC_MESSAGES/*.mo' | LC_ALL=C sort
    done
}
# shellcheck disable=SC2086
train_mo=$(catalogues $TRAIN_PKGS)
# shellcheck disable=SC2086
held_mo=$(catalogues $HELD_PKGS)
# shellcheck disable=SC2086
$B extract en $train_mo > "$work/en-train.txt"
# shellcheck disable=SC2086
$B extract ar $held_mo > "$work/ar-held.txt"
# shellcheck disable=SC2086
$B extract en $held_mo > "$work/en-held.txt"
cd "$root"
"$root/build-ksr/tools/kestarin" makedict data/ar/words.tsv -o "$work/ar.dict" >&2
"$root/build-ksr/tools/kestarin" makedict data/en/words.tsv -o "$work/en.dict" >&2

AR="ar,$work/ar.dict,data/layouts/arabic.txt,data/ar/corpus.txt,$work/ar-held.txt"
EN="en,$work/en.dict,data/layouts/qwerty.txt,$work/en-train.txt,$work/en-held.txt"
if [ "$MODE" = fit ]; then
    "$K" --fit --set "$AR" --set "$EN" --words "$WORDS" --work "$work" --passes "${PASSES:-1}" ${ONLY:+--only "$ONLY"} ${KSR_ARGS:-}
    exit 0
fi
"$K" --set "$AR" --set "$EN" --words "$WORDS" --work "$work" --log "$work/words.log" --every-typo-kind ${KSR_ARGS:-} | tee "$work/report.md"

# The tables go into docs/quality.md between the markers.
report="$work/report.md"
awk -v report="$report" '
    /<!-- ksr:begin -->/ { print; while ((getline line < report) > 0) print line; skip = 1; next }
    /<!-- ksr:end -->/ { skip = 0 }
    !skip { print }
' docs/quality.md > "$work/quality.md"
if grep -q '<!-- ksr:begin -->' docs/quality.md; then
    cp "$work/quality.md" docs/quality.md
else
    echo "docs/quality.md has no ksr markers; the report is in $report" >&2
fi
