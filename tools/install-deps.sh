#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs, from Debian's archive, what the project's jobs need, through
# tools/apt-install.sh (which says what failed and what to run instead).
# Packages already present are skipped.
#
# Usage: tools/install-deps.sh --demo   (what tools/demo.sh builds and runs:
#                                        a compiler, CMake, Ninja, and the
#                                        SQLite, FriBidi and Android liblog
#                                        libraries)
#        tools/install-deps.sh          (the build, the tests and the
#                                        benchmarks; also fetches the SQLite
#                                        amalgamation that a build with
#                                        -DKESTARIN_DEVICE_LINKAGE=ON compiles
#                                        in, tools/fetch-sqlite.sh)
#        tools/install-deps.sh --bench  (also aspell and aspell-ar-large, from
#                                        which tools/bench.sh builds its second
#                                        Arabic word list)
set -eu
here=$(dirname "$0")

# The kestarin tool alone: tools/demo.sh configures without the tests, the
# benchmarks and the Java parts.
DEMO_PACKAGES="cmake ninja-build g++ pkg-config libsqlite3-dev libfribidi-dev android-liblog-dev"
if [ "${1:-}" = "--demo" ]; then
    # shellcheck disable=SC2086
    exec "$here/apt-install.sh" --for "the demo (tools/demo.sh)" $DEMO_PACKAGES
fi

PACKAGES="$DEMO_PACKAGES clang libclang-rt-14-dev zip unzip sqlite3
android-libandroidfw-dev
android-platform-frameworks-native-headers aapt zipalign binutils
openjdk-17-jdk-headless junit5 libgtest-dev libgmock-dev libbenchmark-dev
unicode-data libmarisa-dev marisa valgrind git"
PACKAGES="$PACKAGES proguard-cli"  # the shrink test of the jar's keep rules
PACKAGES="$PACKAGES clang-format-14"  # tools/check-format.sh --fix
if [ "${1:-}" = "--bench" ]; then
    PACKAGES="$PACKAGES aspell aspell-ar-large"
fi
# npm fetches the SQLite amalgamation; a machine that has Node.js from
# elsewhere has its own npm, which Debian's package would conflict with.
if ! command -v npm >/dev/null 2>&1; then
    PACKAGES="$PACKAGES npm"
fi
# shellcheck disable=SC2086
"$here/apt-install.sh" --for "the build, the tests and the benchmarks (tools/install-deps.sh)" $PACKAGES
"$here/fetch-sqlite.sh"
