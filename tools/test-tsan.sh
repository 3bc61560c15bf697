#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the handle table and JNI tests with ThreadSanitizer in build-tsan/
# and runs them: the natives called on one handle from several threads, one
# of them closing and reopening it. Any data race report fails the run.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTARIN_TSAN=ON \
      -DKESTARIN_BENCH=OFF >/dev/null
cmake --build build-tsan --target platform_test jni_native_test
# Only the GoogleTest suites of the two binaries: the JVM tests would run an
# uninstrumented JVM over the instrumented library.
TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" \
        -R '^(HandleTableTest|LogTest|NativeMarshallingTest|NativeRaceTest|NativeRegistrationTest|Cases/NativeRegistrationFailureTest)\.'
