#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the handle table and JNI tests with ThreadSanitizer in build-tsan/
# and runs them: the natives called on one handle from several threads, one
# of them closing and reopening it. Any data race report fails the run.
set -eu
cd "$(dirname "$0")/.."
. ./tools/lib.sh
kestarin_install_deps
kestarin_configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DKESTARIN_TSAN=ON -DKESTARIN_BENCH=OFF
kestarin_build build-tsan platform_test jni_native_test
# Every GoogleTest test of the two binaries, selected by their label (the
# binary's name), so that a suite added or renamed there is not left out;
# not the JVM tests, which would run an uninstrumented JVM over the
# instrumented library.
TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1" \
  kestarin_test build-tsan -L '^(platform_test|jni_native_test)$'
