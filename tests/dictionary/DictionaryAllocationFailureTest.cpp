// SPDX-License-Identifier: Apache-2.0
// The main dictionary when its helper cannot be allocated: the failure is
// logged and searches return nothing instead of reaching a null helper.
// Without memory for the index of the root's children, searches scan those
// nodes and find the same words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "support/FailingAllocator.h"
#include "dictionary/StaticWordDictionary.h"
#include "support/LogCapture.h"

namespace {

using kestarin_test::AllocationFailure;
using kestarin_test::compileList;
using kestarin_test::kNew;
using kestarin_test::kNewArray;
using kestarin_test::LogCapture;
using kestarinconime::StaticWordDictionary;

TEST(DictionaryAllocationFailureTest, MissingHelperIsLoggedAndSearchesReturnNothing) {
  std::vector<unsigned char> image = compileList("hello\t120\nhelp\t110\n");
  LogCapture capture;
  StaticWordDictionary* dictionary;
  {
    AllocationFailure failure(kNew, 1);
    dictionary = new StaticWordDictionary(image.data(), 2, 3, (int)image.size());
    ASSERT_EQ(failure.failures(), 1);
  }
  EXPECT_TRUE(capture.contains(
      "StaticWordDictionary::StaticWordDictionary:Failed allocating UnicodeHelper"));

  int typed[2] = {'h', 'e'};
  unsigned short words[4 * 16];
  int scores[4] = {7, 7, 7, 7};
  EXPECT_EQ(dictionary->getSuggestions(typed, 2, words, scores, 16, 4, 1), 0);
  for (int score : scores) EXPECT_EQ(score, 0);
  // The exact lookup needs no helper and still works.
  unsigned short word[] = {'h', 'e', 'l', 'p'};
  EXPECT_TRUE(dictionary->isValidWord(word, 4));
  delete dictionary;
}

TEST(DictionaryAllocationFailureTest, WithoutTheChildrenIndexSearchesFindTheSame) {
  std::vector<unsigned char> image = compileList(
      "hello\t120\nhelp\t110\nhelm\t90\nhero\t80\nabc\t70\nabd\t60\nax\t50\n"
      "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8\t100\n\xd9\x83\xd8\xaa\xd8\xa8\t95\n");
  StaticWordDictionary indexed(image.data(), 2, 3, (int)image.size());
  ASSERT_TRUE(indexed.indexesRootChildren());
  StaticWordDictionary* scanning;
  {
    AllocationFailure failure(kNewArray, 1);
    scanning = new StaticWordDictionary(image.data(), 2, 3, (int)image.size());
    ASSERT_EQ(failure.failures(), 1);
  }
  ASSERT_TRUE(scanning->imageCheck.passed);
  EXPECT_FALSE(scanning->indexesRootChildren());

  // Prefixes that reach the second and third level, and ones that miss there.
  const std::vector<std::vector<int>> prefixes = {
      {'h'}, {'h', 'e'}, {'h', 'e', 'l'}, {'a', 'b'}, {'a', 'x'}, {'a', 'q'},
      {'q', 'a'}, {'h', 'e', 'l', 'p'}, {0x0643, 0x062A}, {0x0643, 0x062A, 0x0627}};
  for (const std::vector<int>& prefix : prefixes) {
    std::vector<int> codes[2] = {prefix, prefix};
    std::vector<unsigned short> words[2];
    std::vector<int> scores[2];
    int found[2];
    StaticWordDictionary* dictionaries[2] = {&indexed, scanning};
    for (int k = 0; k < 2; k++) {
      words[k].assign(8 * 16, 0x5555);
      scores[k].assign(8, 7);
      found[k] = dictionaries[k]->getSuggestions(codes[k].data(), (int)prefix.size(),
                                                 words[k].data(), scores[k].data(), 16, 8, 1);
    }
    std::string name(prefix.begin(), prefix.end());
    EXPECT_EQ(found[0], found[1]) << name;
    EXPECT_EQ(words[0], words[1]) << name;
    EXPECT_EQ(scores[0], scores[1]) << name;
  }
  int typed[2] = {'h', 'e'};
  unsigned short out[8 * 16];
  int outScores[8];
  EXPECT_EQ(scanning->getSuggestions(typed, 2, out, outScores, 16, 8, 1), 4);
  delete scanning;
}

}  // namespace
