# SPDX-License-Identifier: Apache-2.0
# Shared part of the Debian cross toolchain files (linux-arm64.cmake,
# linux-armhf.cmake): Debian's cross compilers for KESTARIN_CROSS_TRIPLET,
# the target's multiarch libraries (installed by tools/install-cross-deps.sh)
# and qemu-user to run the target's programs during the build and the tests.
#
# KESTARIN_CROSS_PREFIX (optional) is a folder holding target packages that
# were unpacked rather than installed (the target's p7zip-full, whose 7z.so
# libbacktrace needs, and the target's Java runtime): the linker searches it
# for the libraries that others need, and qemu finds them there through
# QEMU_LD_PREFIX, which tools/test-cross.sh sets.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KESTARIN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KESTARIN_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${KESTARIN_CROSS_TRIPLET})
find_program(KESTARIN_QEMU ${KESTARIN_QEMU_NAME} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTARIN_QEMU})

# The target's libraries only, the host's programs. pkg-config is the
# host's program but must read the target's .pc files, or it hands the
# linker the host's libraries.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR}
    "/usr/lib/${KESTARIN_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")

set(KESTARIN_CROSS_LINK_PATHS /usr/lib/${KESTARIN_CROSS_TRIPLET}/android)
if(DEFINED ENV{KESTARIN_CROSS_PREFIX})
  set(KESTARIN_CROSS_PREFIX $ENV{KESTARIN_CROSS_PREFIX})
endif()
if(KESTARIN_CROSS_PREFIX)
  list(APPEND KESTARIN_CROSS_LINK_PATHS ${KESTARIN_CROSS_PREFIX}/usr/lib/p7zip)
endif()
foreach(path IN LISTS KESTARIN_CROSS_LINK_PATHS)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${path}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,-rpath-link,${path}")
endforeach()
