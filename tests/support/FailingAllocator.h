// SPDX-License-Identifier: Apache-2.0
// Allocation failure on demand for the failure tests. The test
// binary is linked with --wrap=malloc,--wrap=realloc,--wrap=calloc and
// replaces the nothrow forms of operator new and new[], so every block that
// the engine takes passes through here. A test arms a failure for the n-th
// call of some kinds (optionally only of one size) and can record the calls
// and their sizes; outside an armed scope everything is passed through.
// Run it plainly or in the sanitized build: valgrind puts its own operator
// new in place of the one here, so the new-failure cases fail under it.
#ifndef KESTARIN_TESTS_SUPPORT_FAILINGALLOCATOR_H
#define KESTARIN_TESTS_SUPPORT_FAILINGALLOCATOR_H

#include <stddef.h>

namespace kestarin_test {

enum AllocationKind {
  kMalloc = 1,
  kRealloc = 2,
  kCalloc = 4,
  kNew = 8,        // operator new(size_t, std::nothrow_t const&)
  kNewArray = 16,  // operator new[](size_t, std::nothrow_t const&)
  kAnyAllocation = 31,
};

// While it lives, the nth call (1-based) of the given kinds whose size is
// `size` (0: any size) returns null; with `every` set, so does each later
// matching call. One instance at a time.
class AllocationFailure {
 public:
  AllocationFailure(int kinds, int nth, size_t size = 0, bool every = false);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

  // Number of calls that were made to fail.
  int failures() const;
};

struct AllocationCall {
  AllocationKind kind;
  size_t size;  // bytes asked for (calloc: count x size)
  bool failed;
};

// While it lives, records every allocation call (up to 256 of them).
class AllocationRecorder {
 public:
  AllocationRecorder();
  ~AllocationRecorder();
  AllocationRecorder(const AllocationRecorder&) = delete;
  AllocationRecorder& operator=(const AllocationRecorder&) = delete;

  size_t count() const;
  const AllocationCall& at(size_t i) const;
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_SUPPORT_FAILINGALLOCATOR_H
