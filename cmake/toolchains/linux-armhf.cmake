# SPDX-License-Identifier: Apache-2.0
# Cross build for 32-bit ARM Linux (Debian armhf, ARMv7 with hardware
# floating point) with Debian's crossbuild-essential-armhf; the tests run
# under qemu-arm.
# Usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-armhf.cmake ...
# (tools/test-cross.sh armhf does it all).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(KESTARIN_CROSS_TRIPLET arm-linux-gnueabihf)
set(KESTARIN_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes on every std::vector iterator passed by value that the argument
# passing of such types changed in GCC 7.1; everything here is built by one
# compiler, so the notes only bury real warnings.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
