// The suggestion search and the lookup allocate nothing. This binary
// replaces the global allocation functions and counts every call made
// while a search runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <new>

#include "DictionaryFixtures.h"

namespace {

// Counting is switched on only around the calls under test, so that the
// test framework's own allocations do not count.
bool gCounting = false;
int gAllocations = 0;

void note() {
  if (gCounting) gAllocations++;
}

}  // namespace

void* operator new(size_t size) {
  note();
  void* p = malloc(size == 0 ? 1 : size);
  if (p == nullptr) abort();
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  note();
  return malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

// Without the sanitizers (which bring their own allocator), malloc and its
// kin are counted too, through glibc's internal entry points.
#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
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
#define KESTARIN_COUNTS_MALLOC 1
#endif

namespace {

using kestarin_test::compileList;
using kestarin_test::LoadedDictionary;

// Where the pointers go, so that the allocations cannot be optimised away.
void* volatile gSink;

TEST(SearchAllocationTest, TheCounterSeesAllocations) {
  gAllocations = 0;
  gCounting = true;
  gSink = new int(3);
  gCounting = false;
  EXPECT_GE(gAllocations, 1);
  delete static_cast<int*>(gSink);
#ifdef KESTARIN_COUNTS_MALLOC
  gAllocations = 0;
  gCounting = true;
  gSink = malloc(16);
  gCounting = false;
  EXPECT_EQ(gAllocations, 1);
  free(gSink);
#endif
}

TEST(SearchAllocationTest, GetSuggestionsAndIsValidWordAllocateNothing) {
  LoadedDictionary loaded(compileList(
      "كتاب\t120\nكتب\t110\nكتابة\t90\nمكتب\t85\ncan't\t90\nhello\t120\nhelp\t110\n"));
  int typed[3 * 3] = {0x0643, 0x0645, 0, 0x062A, 0, 0, 0x0627, 0x0628, 0x0646};
  int capital[2] = {'H', 'e'};
  unsigned short words[16 * 32];
  int scores[16];
  unsigned short word[] = {0xDF, 0xCA, 0xC8};

  gAllocations = 0;
  gCounting = true;
  int found = loaded.dictionary.getSuggestions(typed, 3, words, scores, 32, 16, 3);
  int capitals = loaded.dictionary.getSuggestions(capital, 2, words, scores, 32, 16, 1);
  int none = loaded.dictionary.getSuggestions(typed, 0, words, scores, 32, 16, 3);
  bool valid = loaded.dictionary.isValidWord(word, 3);
  gCounting = false;

  EXPECT_EQ(gAllocations, 0);
  EXPECT_EQ(found, 3);  // كتاب, كتب, كتابة
  EXPECT_EQ(capitals, 2);
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(valid);
}

}  // namespace
