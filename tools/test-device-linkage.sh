#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds everything with the linkage of a phone build
# (-DKESTARIN_DEVICE_LINKAGE=ON: SQLite compiled in from the amalgamation)
# in build-device/ and runs every test, the JVM tests and the check of the
# JNI library's DT_NEEDED entries among them.
# Usage: tools/test-device-linkage.sh
set -eu
cd "$(dirname "$0")/.."
. ./tools/lib.sh
kestarin_install_deps
kestarin_configure_device build-device
kestarin_build build-device
kestarin_test build-device
