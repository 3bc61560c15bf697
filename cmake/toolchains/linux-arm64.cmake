# SPDX-License-Identifier: Apache-2.0
# Cross build for 64-bit ARM Linux (Debian arm64) with Debian's
# crossbuild-essential-arm64; the tests run under qemu-aarch64.
# Usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-arm64.cmake ...
# (tools/test-cross.sh arm64 does it all).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KESTARIN_CROSS_TRIPLET aarch64-linux-gnu)
set(KESTARIN_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
