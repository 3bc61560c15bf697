#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs every test there. Any report fails the run.
set -eu
cd "$(dirname "$0")/.."
. ./tools/lib.sh
kestarin_install_deps
kestarin_configure build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTARIN_SANITIZE=ON -DKESTARIN_BENCH=OFF
kestarin_build build-asan
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  kestarin_test build-asan
