// SPDX-License-Identifier: Apache-2.0
// The wrapped allocation functions behind FailingAllocator.h. Nothing here
// allocates: the plan and the record are plain static data.
#include "support/FailingAllocator.h"

#include <stdlib.h>

#include <new>

extern "C" {
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
void* __real_calloc(size_t count, size_t size);
}

namespace kestarin_test {
namespace {

struct Plan {
  bool armed;
  int kinds;
  int nth;
  size_t size;
  bool every;
  int seen;
  int failures;
};

Plan g_plan = {false, 0, 0, 0, false, 0, 0};

const size_t kMaxRecorded = 256;
bool g_recording = false;
size_t g_recorded = 0;
AllocationCall g_calls[kMaxRecorded];

// Decides whether this call fails and records it.
bool shouldFail(AllocationKind kind, size_t size) {
  bool fail = false;
  if (g_plan.armed && (g_plan.kinds & kind) != 0 && (g_plan.size == 0 || g_plan.size == size)) {
    g_plan.seen++;
    fail = g_plan.seen == g_plan.nth || (g_plan.every && g_plan.seen > g_plan.nth);
    if (fail) g_plan.failures++;
  }
  if (g_recording && g_recorded < kMaxRecorded)
    g_calls[g_recorded++] = AllocationCall{kind, size, fail};
  return fail;
}

}  // namespace

AllocationFailure::AllocationFailure(int kinds, int nth, size_t size, bool every) {
  g_plan = Plan{true, kinds, nth, size, every, 0, 0};
}

AllocationFailure::~AllocationFailure() { g_plan.armed = false; }

int AllocationFailure::failures() const { return g_plan.failures; }

AllocationRecorder::AllocationRecorder() {
  g_recorded = 0;
  g_recording = true;
}

AllocationRecorder::~AllocationRecorder() { g_recording = false; }

size_t AllocationRecorder::count() const { return g_recorded; }

const AllocationCall& AllocationRecorder::at(size_t i) const { return g_calls[i]; }

}  // namespace kestarin_test

using kestarin_test::shouldFail;

extern "C" {

void* __wrap_malloc(size_t size) {
  if (shouldFail(kestarin_test::kMalloc, size)) return nullptr;
  return __real_malloc(size);
}

// A failed realloc leaves the block as it was, as the C library's does.
void* __wrap_realloc(void* block, size_t size) {
  if (shouldFail(kestarin_test::kRealloc, size)) return nullptr;
  return __real_realloc(block, size);
}

void* __wrap_calloc(size_t count, size_t size) {
  if (shouldFail(kestarin_test::kCalloc, count * size)) return nullptr;
  return __real_calloc(count, size);
}

}  // extern "C"

// The nothrow forms hand out blocks of the ordinary forms, so that delete
// and delete[] (and the sanitizers' pairing checks) see what they expect.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (shouldFail(kestarin_test::kNew, size)) return nullptr;
  return ::operator new(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  if (shouldFail(kestarin_test::kNewArray, size)) return nullptr;
  return ::operator new[](size);
}
