#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs the README's phone build ("Building for Android": configure with the
# NDK's toolchain file, then build) for arm64-v8a and armeabi-v7a through a
# stand-in NDK: cmake/toolchains/android-ndk-shaped.cmake over Debian's
# cross compilers, with a sysroot of headers and link-time stand-ins of
# liblog and libandroid (cmake/toolchains/ndk-standin/). Then checks the
# JNI library each build makes: built for the ABI's processor, exporting only
# JNI_OnLoad, needing only public libraries, its LOAD segments aligned to
# 16 KB on arm64, and an installed prefix with no jar and no host stand-in.
# Nothing built here runs; a real NDK and a phone are still needed for that.
# Builds in build-android-<ABI>/, the stand-in NDKs in build-android-ndk/.
# Usage: tools/test-android-build.sh [ABI...]   (default: arm64-v8a armeabi-v7a)
set -eu
cd "$(dirname "$0")/.."

ABIS="${*:-arm64-v8a armeabi-v7a}"
. ./tools/lib.sh
kestarin_install_deps
for ABI in $ABIS; do
    case "$ABI" in
        arm64-v8a) ./tools/install-cross-deps.sh arm64 ;;
        armeabi-v7a) ./tools/install-cross-deps.sh armhf ;;
        *) echo "usage: $0 [arm64-v8a|armeabi-v7a]..." >&2; exit 2 ;;
    esac
done

# jni.h and jni_md.h of the build machine's JDK (the NDK ships its own).
JDK_INCLUDE="$(dirname "$(readlink -f "$(command -v javac)")")/../include"
for ABI in $ABIS; do
    case "$ABI" in
        arm64-v8a) GNU=aarch64-linux-gnu NDK_TRIPLE=aarch64-linux-android MACHINE=AArch64 ALIGN=16384 ;;
        armeabi-v7a) GNU=arm-linux-gnueabihf NDK_TRIPLE=arm-linux-androideabi MACHINE=ARM ALIGN=0 ;;
    esac
    echo "== $ABI"
    # The stand-in NDK: the toolchain file at the NDK's path, and a sysroot
    # holding the headers and the link-time libraries of API level 21.
    ANDROID_NDK="$(pwd)/build-android-ndk/$ABI"
    SYSROOT="$ANDROID_NDK/sysroot"
    LIBDIR="$SYSROOT/usr/lib/$NDK_TRIPLE/21"
    rm -rf "$ANDROID_NDK"
    mkdir -p "$ANDROID_NDK/build/cmake" "$SYSROOT/usr/include/android" "$LIBDIR"
    cp "$JDK_INCLUDE/jni.h" "$JDK_INCLUDE/linux/jni_md.h" "$SYSROOT/usr/include/"
    cp /usr/include/android/android/log.h /usr/include/android/android/asset_manager.h \
        /usr/include/android/android/asset_manager_jni.h "$SYSROOT/usr/include/android/"
    for lib in log android; do
        "$GNU-gcc" -shared -fPIC -O2 -Wall -Wextra -Werror -I"$SYSROOT/usr/include" \
            -Wl,-soname,lib$lib.so -o "$LIBDIR/lib$lib.so" cmake/toolchains/ndk-standin/lib$lib.c
    done
    printf '%s\n' "# Stand-in NDK made by tools/test-android-build.sh" \
        "set(ANDROID_NDK \"$ANDROID_NDK\")" \
        "include(\"$(pwd)/cmake/toolchains/android-ndk-shaped.cmake\")" \
        > "$ANDROID_NDK/build/cmake/android.toolchain.cmake"
    export ANDROID_NDK

    # The README's commands, with the warnings setting of the CI.
    BUILD="build-android-$ABI"
    rm -rf "$BUILD"
    mkdir -p "$BUILD"
    cmake -S . -B "$BUILD" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ANDROID_NDK/build/cmake/android.toolchain.cmake" \
        -DANDROID_ABI="$ABI" -DANDROID_PLATFORM=21 \
        -DKESTARIN_DEVICE_LINKAGE=ON -DCMAKE_BUILD_TYPE=Release \
        -DKESTARIN_WERROR="$(kestarin_werror)" >"$BUILD/configure.log" 2>&1 ||
        { cat "$BUILD/configure.log"; exit 1; }
    kestarin_build "$BUILD"

    LIBRARY="$BUILD/jni/libjni_kestarinconime.so"
    if ! "$GNU-readelf" -h "$LIBRARY" | grep -q "Machine: *$MACHINE\$"; then
        echo "$LIBRARY is not built for $MACHINE:" >&2
        "$GNU-readelf" -h "$LIBRARY" >&2
        exit 1
    fi
    cmake -DNM="$GNU-nm" -DLIBRARY="$LIBRARY" -P tests/jni/CheckExports.cmake
    # glibc's dynamic loader holds the stack protector's guard on arm64 and
    # the unwinder's _dl_find_object; bionic keeps both in libc, so only
    # this stand-in build needs it.
    LOADER=$("$GNU-readelf" -d "$LIBRARY" | sed -n 's/.*(NEEDED).*\[\(ld-linux[^]]*\)\]/\1/p')
    cmake -DREADELF="$GNU-readelf" -DLIBRARY="$LIBRARY" -DMIN_LOAD_ALIGN="$ALIGN" \
        -DALSO_ALLOWED="$LOADER" -P tests/jni/CheckNeeded.cmake
    # The installed prefix: the engine and the JNI library, nothing of the host.
    rm -rf "$BUILD/prefix"
    cmake --install "$BUILD" --prefix "$BUILD/prefix" >/dev/null
    [ -f "$BUILD/prefix/lib/libjni_kestarinconime.so" ] ||
        { echo "cmake --install left out libjni_kestarinconime.so" >&2; exit 1; }
    if [ -n "$(find "$BUILD/prefix" -name 'libandroid*' -o -name 'liblog*' -o -name '*.jar')" ]; then
        echo "cmake --install of $BUILD put a host stand-in or a jar in the prefix" >&2
        exit 1
    fi
done
