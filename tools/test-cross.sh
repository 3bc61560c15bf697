#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Cross-builds the library, the tool and every test for ARCH with Debian's
# cross compilers and runs the whole native suite under qemu-user, with the
# linkage of a phone build (-DKESTARIN_DEVICE_LINKAGE=ON). On arm64 the JVM
# tests run too, in the target's own Java runtime under qemu. The fuzz
# targets and the benchmarks are left out. The images, suggestions and
# learned files this build makes of the bundled data must be byte-identical
# to those of the x86-64 build in build-device/. Builds in build-cross-ARCH/.
# Usage: tools/test-cross.sh arm64|armhf
set -eu
cd "$(dirname "$0")/.."

ARCH="${1:-}"
case "$ARCH" in
    arm64) JAVA_ARCH=arm64 ;;
    armhf) JAVA_ARCH="" ;;
    *) echo "usage: $0 arm64|armhf" >&2; exit 2 ;;
esac

. ./tools/lib.sh
kestarin_install_deps
./tools/install-cross-deps.sh "$ARCH"

BUILD="build-cross-$ARCH"
KESTARIN_CROSS_PREFIX="$(pwd)/$BUILD/sysroot"
# qemu looks for the target's libraries in this prefix first, then in /.
QEMU_LD_PREFIX="$KESTARIN_CROSS_PREFIX"
export KESTARIN_CROSS_PREFIX QEMU_LD_PREFIX

# The reference for the same-bytes check: the outputs of the bundled data
# made by the x86-64 tool built with the same linkage (build-device/, as
# tools/test-device-linkage.sh builds it; only the tool is built here).
if [ ! -f build-device/CMakeCache.txt ]; then
    kestarin_configure_device build-device
fi
kestarin_build build-device kestarin
kestarin_test build-device -R '^portability[.]BundledDataOutputs$'

JAVA_OPTION=""
if [ -n "$JAVA_ARCH" ]; then
    JAVA_OPTION="-DKESTARIN_TEST_JAVA=$KESTARIN_CROSS_PREFIX/usr/lib/jvm/java-17-openjdk-$JAVA_ARCH/bin/java"
fi
# shellcheck disable=SC2086
kestarin_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/toolchains/linux-$ARCH.cmake" \
    -DKESTARIN_DEVICE_LINKAGE=ON -DKESTARIN_BENCH=OFF \
    -DKESTARIN_REFERENCE_OUTPUTS="$(pwd)/build-device/portability" $JAVA_OPTION
kestarin_build "$BUILD"
kestarin_test "$BUILD"
