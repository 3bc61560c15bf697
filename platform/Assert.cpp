// SPDX-License-Identifier: Apache-2.0
// The end of a broken invariant: one line to the log and to stderr, then
// abort, which a test harness, a sanitizer or a fuzzer reports with the stack.
#include "platform/Assert.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/Log.h"

namespace kestarinconime {

void invariantBroken(const char* file, int line, const char* condition) {
  logError("invariant broken at %s:%d: %s", file, line, condition);
  fprintf(stderr, "invariant broken at %s:%d: %s\n", file, line, condition);
  abort();
}

}  // namespace kestarinconime
