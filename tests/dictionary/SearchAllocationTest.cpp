// SPDX-License-Identifier: Apache-2.0
// The suggestion search and the lookup allocate nothing. This binary links
// the heap counter, which replaces the global allocation functions, and
// counts every call made while a search runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "DictionaryFixtures.h"
#include "support/HeapCounter.h"

namespace {

using kestarin_test::compileList;
using kestarin_test::HeapCounter;
using kestarin_test::LoadedDictionary;

// Where the pointers go, so that the allocations cannot be optimised away.
void* volatile gSink;

TEST(SearchAllocationTest, TheCounterSeesAllocations) {
  HeapCounter::start();
  gSink = new int(3);
  EXPECT_EQ(HeapCounter::stop(), 1);
  delete static_cast<int*>(gSink);
  if (HeapCounter::countsMalloc()) {
    HeapCounter::start();
    gSink = malloc(16);
    EXPECT_EQ(HeapCounter::stop(), 1);
    free(gSink);
  }
}

TEST(SearchAllocationTest, GetSuggestionsAndIsValidWordAllocateNothing) {
  LoadedDictionary loaded(compileList(
      "كتاب\t120\nكتب\t110\nكتابة\t90\nمكتب\t85\ncan't\t90\nhello\t120\nhelp\t110\n"));
  int typed[3 * 3] = {0x0643, 0x0645, 0, 0x062A, 0, 0, 0x0627, 0x0628, 0x0646};
  int capital[2] = {'H', 'e'};
  unsigned short words[16 * 32];
  int scores[16];
  unsigned short word[] = {0xDF, 0xCA, 0xC8};

  HeapCounter::start();
  int found = loaded.dictionary.getSuggestions(typed, 3, words, scores, 32, 16, 3);
  int capitals = loaded.dictionary.getSuggestions(capital, 2, words, scores, 32, 16, 1);
  int none = loaded.dictionary.getSuggestions(typed, 0, words, scores, 32, 16, 3);
  bool valid = loaded.dictionary.isValidWord(word, 3);
  long long allocations = HeapCounter::stop();

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(found, 3);  // كتاب, كتب, كتابة
  EXPECT_EQ(capitals, 2);
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(valid);
}

}  // namespace
