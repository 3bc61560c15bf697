// SPDX-License-Identifier: Apache-2.0
// KESTARIN_ASSERT: the check of an invariant that a header states (an order
// kept, a budget not overdrawn, a count within its bounds). In debug builds
// and in the sanitizer builds (KESTARIN_CHECK_INVARIANTS, set by the
// KESTARIN_SANITIZE, KESTARIN_TSAN and KESTARIN_FUZZ options) a condition
// that does not hold logs the file, the line and the condition and aborts,
// so that a test or a fuzzer stops at the fault and not at a wrong answer
// later. A release build (NDEBUG) compiles each check to nothing and does
// not evaluate the condition.
#ifndef KESTARINCONIME_PLATFORM_ASSERT_H
#define KESTARINCONIME_PLATFORM_ASSERT_H

namespace kestarinconime {

// Logs "invariant broken at FILE:LINE: CONDITION" (the Android log and
// stderr) and aborts the process.
[[noreturn]] void invariantBroken(const char* file, int line, const char* condition);

}  // namespace kestarinconime

#if !defined(NDEBUG) || defined(KESTARIN_CHECK_INVARIANTS)
#define KESTARIN_INVARIANTS_CHECKED 1
#define KESTARIN_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) \
               : ::kestarinconime::invariantBroken(__FILE__, __LINE__, #condition))
#else
#define KESTARIN_INVARIANTS_CHECKED 0
// sizeof keeps the names of the condition used without evaluating it.
#define KESTARIN_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif

#endif  // KESTARINCONIME_PLATFORM_ASSERT_H
