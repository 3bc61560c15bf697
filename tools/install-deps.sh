#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs, from Debian's archive, everything the build, the tests and the
# benchmarks need, then fetches the SQLite amalgamation that a build with
# -DKESTARIN_DEVICE_LINKAGE=ON compiles in (tools/fetch-sqlite.sh). Packages
# already present are skipped; `apt-get update` runs once, and only when
# something has to be installed.
#
# Usage: tools/install-deps.sh          (build, tests, benchmarks)
#        tools/install-deps.sh --bench  (also aspell and aspell-ar-large, from
#                                        which tools/bench.sh builds its second
#                                        Arabic word list)
set -eu

PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev pkg-config zip unzip
libsqlite3-dev sqlite3 android-liblog-dev android-libandroidfw-dev
android-platform-frameworks-native-headers aapt zipalign binutils
openjdk-17-jdk-headless junit5 libgtest-dev libgmock-dev libbenchmark-dev
unicode-data libmarisa-dev marisa valgrind libfribidi-dev git"
PACKAGES="$PACKAGES proguard-cli"  # the shrink test of the jar's keep rules
if [ "${1:-}" = "--bench" ]; then
    PACKAGES="$PACKAGES aspell aspell-ar-large"
fi

# Installs the packages of $missing.
install_missing() {
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        SUDO="sudo"
    fi
    echo "Installing:$missing"
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends $missing
}

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

# npm fetches the SQLite amalgamation; a machine that has Node.js from
# elsewhere has its own npm, which Debian's package would conflict with.
if ! command -v npm >/dev/null 2>&1; then
    missing="$missing npm"
fi

if [ -n "$missing" ]; then
    install_missing
fi
"$(dirname "$0")/fetch-sqlite.sh"

