#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages named on the command line that are not
# installed yet, and says what failed, why, and what to run instead when
# it cannot: no root and no sudo, package lists that cannot be fetched (the
# network or the mirror), a package the lists do not have. Every install
# step of the project's scripts goes through it. `apt-get update` runs once,
# only when something is missing. Exits 0 when everything is there.
#
# Usage: tools/apt-install.sh [--for WHAT] PACKAGE...
#   WHAT names, in the messages, what the packages are for ("the demo").
set -eu
what="this step"
if [ "${1:-}" = "--for" ]; then
    what=$2
    shift 2
fi

missing=""
for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -n "$missing" ] || exit 0

# fail WHY TODO...: the message every failure ends with.
fail() {
    echo "apt-install: cannot install the packages $what needs:$missing" >&2
    echo "  why: $1" >&2
    shift
    for line in "$@"; do echo "  $line" >&2; done
    exit 1
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        fail "not running as root, and sudo is not installed" \
            "run as root:  apt-get update && apt-get install --no-install-recommends$missing" \
            "then run this command again (or install sudo and give this user its rights)"
    fi
    SUDO="sudo"
fi
if ! command -v apt-get >/dev/null 2>&1; then
    fail "apt-get not found: these scripts install from Debian's archive (Debian 12)" \
        "install the equivalents of:$missing with this system's package manager"
fi

echo "Installing (for $what):$missing"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq >"$log" 2>&1; then
    tail -n 5 "$log" >&2
    if [ -n "$SUDO" ] && grep -qi "sudo:" "$log"; then
        fail "sudo refused (a password is needed, or this user may not use it)" \
            "run as root:  apt-get update && apt-get install --no-install-recommends$missing"
    fi
    fail "apt-get update failed: the package lists could not be fetched (no network, or the mirror in /etc/apt/sources.list is not reachable)" \
        "check the network, then run:  ${SUDO:+$SUDO }apt-get update && ${SUDO:+$SUDO }apt-get install --no-install-recommends$missing"
fi
unknown=""
for p in $missing; do
    if ! apt-cache show "$p" >/dev/null 2>&1; then unknown="$unknown $p"; fi
done
if [ -n "$unknown" ]; then
    fail "the package lists do not have:$unknown (these scripts are written for Debian 12, bookworm, main)" \
        "on another release install the equivalents of:$unknown, then run this command again"
fi
# shellcheck disable=SC2086
if ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends $missing >"$log" 2>&1; then
    tail -n 10 "$log" >&2
    if grep -qiE "Could not resolve|Failed to fetch|Temporary failure|Connection" "$log"; then
        fail "apt-get install could not download the packages (network or mirror)" \
            "check the network, then run:  ${SUDO:+$SUDO }apt-get install --no-install-recommends$missing"
    fi
    if grep -qiE "Could not get lock|Unable to acquire" "$log"; then
        fail "another apt or dpkg process holds the package lock" \
            "wait for it to end, then run this command again"
    fi
    fail "apt-get install failed (its last lines are above)" \
        "run it yourself to see the whole output:  ${SUDO:+$SUDO }apt-get install --no-install-recommends$missing"
fi
