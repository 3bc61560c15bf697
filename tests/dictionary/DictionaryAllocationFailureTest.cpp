// The main dictionary when its helper cannot be allocated: the failure is
// logged and searches return nothing instead of reaching a null helper.
#include <gtest/gtest.h>

#include <vector>

#include "DictionaryFixtures.h"
#include "support/FailingAllocator.h"
#include "dictionary/StaticWordDictionary.h"
#include "support/LogCapture.h"

namespace {

using kestarin_test::AllocationFailure;
using kestarin_test::compileList;
using kestarin_test::kNew;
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

}  // namespace
