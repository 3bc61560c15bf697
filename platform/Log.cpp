// SPDX-License-Identifier: Apache-2.0
// Formats log lines on the stack and hands them to the real Android log.
#include "platform/Log.h"

#include <android/log.h>
#include <stdarg.h>
#include <stdio.h>

namespace kestarinconime {

const char kLogTag[] = "KestarinIME";

// The Android log keeps at most about 4 KiB of one message; formatting into
// a buffer of that size keeps this function free of heap use, so it can
// report allocation failures.
void logError(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  __android_log_print(ANDROID_LOG_ERROR, kLogTag, "%s", line);
}

}  // namespace kestarinconime
