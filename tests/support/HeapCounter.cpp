// SPDX-License-Identifier: Apache-2.0
// The replacements of the global allocation functions behind HeapCounter.
// They forward to glibc's own entry points, so the program's allocator is
// unchanged; counting costs one test of a flag per call.
#include "support/HeapCounter.h"

#include <stdlib.h>

#include <new>

namespace {

bool gCounting = false;
long long gCalls = 0;

inline void note() {
  if (gCounting) gCalls++;
}

}  // namespace

// A sanitizer that brings its own allocator must keep malloc: replaced by
// glibc's, the program's first allocations (the sanitizer's own start-up
// among them) would bypass it. gcc says so with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(hwaddress_sanitizer)
#define KESTARIN_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTARIN_SANITIZER_ALLOCATOR 1
#endif

#if !defined(KESTARIN_SANITIZER_ALLOCATOR) && defined(__GLIBC__)
#define KESTARIN_COUNTS_MALLOC 1
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}
// operator new takes its block from glibc directly, so that one new counts
// once and not a second time through the counted malloc.
static void* uncountedMalloc(size_t size) { return __libc_malloc(size); }
#else
static void* uncountedMalloc(size_t size) { return malloc(size); }
#endif

namespace kestarin_test {

void HeapCounter::start() {
  gCalls = 0;
  gCounting = true;
}

long long HeapCounter::stop() {
  gCounting = false;
  return gCalls;
}

}  // namespace kestarin_test

void* operator new(size_t size) {
  note();
  void* p = uncountedMalloc(size == 0 ? 1 : size);
  if (p == nullptr) abort();
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  note();
  return uncountedMalloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
// The nothrow forms too: code that frees with operator delete(p, nothrow)
// must reach the same free as the replaced new, or AddressSanitizer reports
// a malloc freed by its own operator delete.
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }

#ifdef KESTARIN_COUNTS_MALLOC
extern "C" {
void* malloc(size_t size) {
  note();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  note();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  note();
  return __libc_realloc(p, size);
}
}
namespace kestarin_test {
bool HeapCounter::countsMalloc() { return true; }
}  // namespace kestarin_test
#else
namespace kestarin_test {
bool HeapCounter::countsMalloc() { return false; }
}  // namespace kestarin_test
#endif
