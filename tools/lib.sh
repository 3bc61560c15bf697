# SPDX-License-Identifier: Apache-2.0
# shellcheck shell=sh
# The steps the build and test scripts share, sourced (POSIX sh) after they
# have changed to the repository's root: installing what is missing, then
# configure, build and test one build folder. Each function stops the
# calling script (set -e) when its step fails.
#
# Environment:
#   KESTARIN_JOBS    parallel jobs of the builds and of ctest (default: the
#                    number of processors, nproc)
#   KESTARIN_WERROR  ON turns compiler warnings into errors (.ci/run sets
#                    it); anything else, or unset, leaves them warnings

KESTARIN_JOBS=${KESTARIN_JOBS:-$(nproc)}

# kestarin_install_deps [--bench|--demo]: installs what the build needs and
# is missing (tools/install-deps.sh).
# shellcheck disable=SC2120
kestarin_install_deps() {
    ./tools/install-deps.sh "$@"
}

# kestarin_werror: prints the value of the KESTARIN_WERROR build option
# that the environment asks for, ON or OFF. Every configure passes it, so
# that a folder once configured by CI does not keep it for a developer.
kestarin_werror() {
    if [ "${KESTARIN_WERROR:-}" = ON ]; then echo ON; else echo OFF; fi
}

# kestarin_configure DIR CMAKE_OPTION...: configures DIR with Ninja and the
# warnings setting of kestarin_werror.
kestarin_configure() {
    dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DKESTARIN_WERROR="$(kestarin_werror)" "$@" >/dev/null
}

# kestarin_configure_device DIR: the x86-64 build with the linkage of a phone
# build (SQLite compiled in), which tools/test-device-linkage.sh tests and
# tools/test-cross.sh takes its reference outputs from.
kestarin_configure_device() {
    kestarin_configure "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKESTARIN_DEVICE_LINKAGE=ON -DKESTARIN_BENCH=OFF
}

# kestarin_build DIR [TARGET...]: builds TARGETs of DIR (default: all).
kestarin_build() {
    dir=$1
    shift
    if [ $# -gt 0 ]; then
        cmake --build "$dir" -j "$KESTARIN_JOBS" --target "$@"
    else
        cmake --build "$dir" -j "$KESTARIN_JOBS"
    fi
}

# kestarin_test DIR [CTEST_OPTION...]: runs the tests of DIR that the options
# select (default: all). A selection of no test at all is a failure.
kestarin_test() {
    dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$KESTARIN_JOBS" "$@"
}
