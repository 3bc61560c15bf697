#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs, from Debian's archive, what a cross build for ARCH (arm64 or
# armhf) and its tests under qemu-user need: the cross compilers, qemu-user
# with its binfmt handlers, and the target architecture's libraries. Also
# unpacks, without installing them, the target's p7zip-full (libbacktrace
# loads its 7z.so) and, for arm64, the target's Java runtime into
# build-cross-ARCH/sysroot, so that the host's own JDK is left alone.
# Usage: tools/install-cross-deps.sh arm64|armhf
set -eu
cd "$(dirname "$0")/.."

ARCH="${1:-}"
case "$ARCH" in
    arm64) TRIPLET=aarch64-linux-gnu ;;
    armhf) TRIPLET=arm-linux-gnueabihf ;;
    *) echo "usage: $0 arm64|armhf" >&2; exit 2 ;;
esac

APT="apt-get -o DPkg::Lock::Timeout=600"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

HOST_PACKAGES="crossbuild-essential-$ARCH qemu-user qemu-user-binfmt binutils-multiarch
cmake ninja-build zip unzip aapt zipalign android-platform-frameworks-native-headers
android-libandroidfw-dev android-liblog-dev openjdk-17-jdk-headless junit5 unicode-data"
TARGET_PACKAGES="libsqlite3-dev android-liblog-dev android-libandroidfw android-libutils
libgtest-dev libgmock-dev libfribidi-dev"

if ! dpkg --print-foreign-architectures | grep -qx "$ARCH"; then
    if ! $SUDO dpkg --add-architecture "$ARCH"; then
        echo "install-cross-deps: dpkg --add-architecture $ARCH failed (root needed);" >&2
        echo "  run as root: dpkg --add-architecture $ARCH, then this command again" >&2
        exit 1
    fi
fi

targets=""
for p in $TARGET_PACKAGES; do targets="$targets $p:$ARCH"; done
# apt-install.sh updates the package lists (and so the new architecture's)
# when something is missing.
# shellcheck disable=SC2086
"$(dirname "$0")/apt-install.sh" --for "the $ARCH cross build" $HOST_PACKAGES $targets

# Packages unpacked into a prefix of their own, not installed: the target's
# p7zip-full (for 7z.so) and, on arm64, its Java runtime.
SYSROOT="build-cross-$ARCH/sysroot"
UNPACK="p7zip-full"
if [ "$ARCH" = arm64 ]; then
    UNPACK="$UNPACK openjdk-17-jre-headless"
fi
mkdir -p "$SYSROOT/debs"
for p in $UNPACK; do
    stamp="$SYSROOT/debs/$p.unpacked"
    [ -f "$stamp" ] && continue
    if ! (cd "$SYSROOT/debs" && rm -f "${p}"_*.deb && $APT download -qq "$p:$ARCH"); then
        echo "install-cross-deps: apt-get download $p:$ARCH failed (no network, or stale package" >&2
        echo "  lists): run '$SUDO apt-get update', then this command again" >&2
        exit 1
    fi
    dpkg-deb -x "$SYSROOT"/debs/"${p}"_*.deb "$SYSROOT"
    touch "$stamp"
done

# qemu-user runs the target's programs by path only through binfmt_misc;
# without systemd nothing registers the handlers, so they are registered
# here from the files qemu-user-binfmt ships.
"$(dirname "$0")/register-binfmt.sh" "$ARCH"
