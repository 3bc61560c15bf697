# SPDX-License-Identifier: Apache-2.0
# A toolchain file shaped like the NDK's build/cmake/android.toolchain.cmake,
# over Debian's cross compilers and a stand-in sysroot, so that the phone
# build's configure and build (the ANDROID branches of the CMake files) run
# where no NDK can be installed. tools/test-android-build.sh makes the
# stand-in NDK folder: its build/cmake/android.toolchain.cmake sets
# ANDROID_NDK to that folder and includes this file, and its sysroot/ holds
# the headers (jni.h, android/log.h, android/asset_manager*.h) and link-time
# stand-ins of liblog and libandroid (ndk-standin/) in
# sysroot/usr/lib/<NDK triple>/<API level>/, where the NDK keeps its own.
#
# Read as the NDK reads them: ANDROID_ABI (arm64-v8a, armeabi-v7a or
# x86_64; armeabi-v7a when unset) and ANDROID_PLATFORM (21 or android-21;
# 21 when unset). Set as the NDK sets them: ANDROID, ANDROID_ABI,
# ANDROID_PLATFORM (android-N), ANDROID_PLATFORM_LEVEL, ANDROID_NDK,
# ANDROID_STL (c++_static: the C++ runtime linked in), CMAKE_ANDROID_ARCH_ABI,
# the ABI's compiler and the NDK's default compile and link flags.
#
# What differs from a real NDK build: the compiler is GCC for glibc, not
# clang for bionic (so __ANDROID__ is not defined and the C library is
# glibc's), armeabi-v7a is built with Debian's hard-float calling
# convention (the NDK's is softfp), and the C++ runtime linked in is
# libstdc++ instead of libc++. The stand-ins only link; nothing built here
# runs on a phone.
if(NOT ANDROID_NDK)
  message(FATAL_ERROR "ANDROID_NDK is not set: use the android.toolchain.cmake of the stand-in "
    "NDK that tools/test-android-build.sh makes")
endif()
if(NOT ANDROID_ABI)
  set(ANDROID_ABI armeabi-v7a)
endif()
if(NOT ANDROID_PLATFORM)
  set(ANDROID_PLATFORM 21)
endif()
string(REGEX REPLACE "^android-" "" ANDROID_PLATFORM_LEVEL "${ANDROID_PLATFORM}")
if(NOT ANDROID_PLATFORM_LEVEL MATCHES "^[0-9]+$" OR ANDROID_PLATFORM_LEVEL LESS 21)
  message(FATAL_ERROR "ANDROID_PLATFORM ${ANDROID_PLATFORM}: expected an API level of 21 or more")
endif()
set(ANDROID_PLATFORM android-${ANDROID_PLATFORM_LEVEL})

if(ANDROID_ABI STREQUAL "arm64-v8a")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(KESTARIN_GNU_TRIPLET aarch64-linux-gnu)
  set(ANDROID_TOOLCHAIN_NAME aarch64-linux-android)
elseif(ANDROID_ABI STREQUAL "armeabi-v7a")
  set(CMAKE_SYSTEM_PROCESSOR armv7-a)
  set(KESTARIN_GNU_TRIPLET arm-linux-gnueabihf)
  set(ANDROID_TOOLCHAIN_NAME arm-linux-androideabi)
elseif(ANDROID_ABI STREQUAL "x86_64")
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(KESTARIN_GNU_TRIPLET x86_64-linux-gnu)
  set(ANDROID_TOOLCHAIN_NAME x86_64-linux-android)
else()
  message(FATAL_ERROR "ANDROID_ABI ${ANDROID_ABI}: expected arm64-v8a, armeabi-v7a or x86_64")
endif()

set(ANDROID TRUE)
set(ANDROID_STL c++_static)
set(CMAKE_ANDROID_ARCH_ABI ${ANDROID_ABI})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KESTARIN_GNU_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KESTARIN_GNU_TRIPLET}-g++)
# try_compile projects read this file again: they need the same inputs.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ANDROID_ABI ANDROID_PLATFORM ANDROID_NDK)

# Libraries and headers from the stand-in sysroot only, programs from the
# build machine, as the NDK's toolchain file arranges it.
set(ANDROID_SYSROOT ${ANDROID_NDK}/sysroot)
set(KESTARIN_ANDROID_LIBDIR /usr/lib/${ANDROID_TOOLCHAIN_NAME}/${ANDROID_PLATFORM_LEVEL})
set(CMAKE_FIND_ROOT_PATH ${ANDROID_SYSROOT})
list(APPEND CMAKE_SYSTEM_LIBRARY_PATH ${KESTARIN_ANDROID_LIBDIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The NDK's default flags. Its clang finds the sysroot's headers and
# libraries by itself; GCC is shown them. No page size is set here: the
# project asks for its own.
set(KESTARIN_ANDROID_COMPILE_FLAGS "-DANDROID -fdata-sections -ffunction-sections -funwind-tables \
-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security \
-isystem ${ANDROID_SYSROOT}/usr/include")
# GCC notes on 32-bit ARM that the passing of some iterators changed in GCC
# 7.1; everything is built by one compiler (as in linux-armhf.cmake).
if(ANDROID_ABI STREQUAL "armeabi-v7a")
  string(APPEND KESTARIN_ANDROID_COMPILE_FLAGS " -Wno-psabi")
endif()
set(CMAKE_C_FLAGS_INIT "${KESTARIN_ANDROID_COMPILE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KESTARIN_ANDROID_COMPILE_FLAGS}")
set(KESTARIN_ANDROID_LINK_FLAGS "-L${ANDROID_SYSROOT}${KESTARIN_ANDROID_LIBDIR} \
-Wl,--build-id=sha1 -Wl,--no-undefined -Wl,-z,noexecstack -Wl,-z,relro -Wl,-z,now \
-static-libstdc++ -static-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${KESTARIN_ANDROID_LINK_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${KESTARIN_ANDROID_LINK_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${KESTARIN_ANDROID_LINK_FLAGS}")
