// SPDX-License-Identifier: Apache-2.0
// Link-time stand-in for the platform's liblog in the NDK-shaped sysroot
// (tools/test-android-build.sh): the functions of <android/log.h> that an
// app may call, with the header's signatures, so that a library linked
// against it records liblog.so as needed. Never loaded; on a phone the
// platform's liblog answers.
#include <android/log.h>

int __android_log_write(int prio, const char* tag, const char* text) {
  (void)prio, (void)tag, (void)text;
  return 0;
}

int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
  (void)prio, (void)tag, (void)fmt;
  return 0;
}

int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
  (void)prio, (void)tag, (void)fmt, (void)ap;
  return 0;
}

void __android_log_assert(const char* cond, const char* tag, const char* fmt, ...) {
  (void)cond, (void)tag, (void)fmt;
  __builtin_trap();
}
