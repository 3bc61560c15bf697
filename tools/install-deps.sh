#!/bin/sh
# Installs, from Debian's archive, everything the build, the tests and the
# benchmarks need. Packages already present are skipped; `apt-get update`
# runs once, and only when something has to be installed.
#
# Usage: tools/install-deps.sh          (build, tests, benchmarks)
#        tools/install-deps.sh --bench  (also aspell and aspell-ar-large, from
#                                        which tools/bench.sh builds its second
#                                        Arabic word list)
set -eu

PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev pkg-config zip unzip
libsqlite3-dev sqlite3 android-liblog-dev android-libandroidfw-dev
openjdk-17-jdk-headless junit5 libgtest-dev libgmock-dev libbenchmark-dev
unicode-data libmarisa-dev marisa valgrind"
if [ "${1:-}" = "--bench" ]; then
    PACKAGES="$PACKAGES aspell aspell-ar-large"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing:$missing"
$SUDO apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
