#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Registers qemu-user's binfmt_misc handler for ARCH (arm64 or armhf), so
# that the kernel runs the target's programs by path through qemu. Where
# systemd runs, systemd-binfmt has done it already; elsewhere binfmt_misc is
# mounted if needed and the handler is written from the file that
# qemu-user-binfmt ships. An existing handler is left as it is.
# Usage: tools/register-binfmt.sh arm64|armhf
set -eu

case "${1:-}" in
    arm64) NAME=qemu-aarch64 ;;
    armhf) NAME=qemu-arm ;;
    *) echo "usage: $0 arm64|armhf" >&2; exit 2 ;;
esac

BINFMT=/proc/sys/fs/binfmt_misc
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
if [ ! -e "$BINFMT/register" ]; then
    $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT"
fi
if [ -e "$BINFMT/$NAME" ]; then
    exit 0
fi
CONF=/usr/lib/binfmt.d/$NAME.conf
if [ ! -f "$CONF" ]; then
    echo "$CONF not found: install qemu-user-binfmt" >&2
    exit 1
fi
# The file holds one registration line, ":name:type:offset:magic:mask:interpreter:flags".
grep -v '^#' "$CONF" | $SUDO tee "$BINFMT/register" >/dev/null
