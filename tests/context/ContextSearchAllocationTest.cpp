// SPDX-License-Identifier: Apache-2.0
// A next-word search allocates nothing once searches of its size have run:
// after a previous word with ten thousand followers, with letters typed or
// none, and without a previous word. This binary links the heap counter,
// which replaces the global allocation functions and counts every call made
// while the searches run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/ContextDict.h"
#include "support/HeapCounter.h"
#include "support/TempDir.h"
#include "tests/context/ContextTestSupport.h"

namespace {

using kestarin_test::HeapCounter;
using kestarinconime::ContextDict;

TEST(ContextSearchAllocationTest, SearchesAfterWarmUpAllocateNothing) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("followers.db");
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  // "x" followed by 10,000 words (a, b, c then four letters), and 200 other
  // first words.
  kestarin_test::execSql(
      path,
      "INSERT INTO wordpairs (word1, word2, frequency, recency) WITH RECURSIVE n(i) AS (SELECT 0 "
      "UNION ALL "
      "SELECT i + 1 FROM n WHERE i < 9999) SELECT 'x', char(97 + i % 3, 97 + (i / 3) % 26, "
      "97 + (i / 78) % 26, 97 + (i / 2028) % 26), 1 + i % 7, i % 50 FROM n; "
      "INSERT INTO wordpairs (word1, word2, frequency, recency) WITH RECURSIVE n(i) AS (SELECT 0 "
      "UNION ALL "
      "SELECT i + 1 FROM n WHERE i < 199) SELECT char(97 + i % 26, 97 + i / 26), 'x', 1, i % 50 "
      "FROM n");
  ContextDict dict(2, 2);
  dict.initData(path.c_str());
  ASSERT_EQ(dict.pairTree().itemCount, 10200);

  struct Search {
    const char* name;
    std::vector<unsigned short> previous;
    std::vector<int> codes;  // typedLength positions of 3 codes
    int typedLength;
    bool capitalise;
    int expected;  // suggestions found, of 18 slots
  } searches[] = {
      {"after x, typed a or b or c", {'x'}, {'a', 'b', 'c'}, 1, false, 18},
      {"after x, typed ab, capitalised", {'x'}, {'a', -1, 0, 'b', 'c', -1}, 2, true, 18},
      {"after x, nothing typed", {'x'}, {}, 0, false, 18},
      {"no previous word, typed a", {}, {'a', -1, 0}, 1, false, 8},  // aa, ab, ... ah
  };
  std::vector<unsigned short> words(18 * 32);
  std::vector<int> scores(18);
  std::vector<int> codes(6);
  for (int round = 0; round < 2; round++) {
    for (const Search& s : searches) {
      SCOPED_TRACE(s.name);
      codes.assign(s.codes.begin(), s.codes.end());
      codes.resize(6);
      HeapCounter::start();
      int found = dict.getSuggestions(const_cast<unsigned short*>(s.previous.data()),
                                      (int)s.previous.size(), codes.data(), s.typedLength,
                                      s.capitalise, words.data(), scores.data(), 32, 18, 3, 100);
      long long allocations = HeapCounter::stop();
      EXPECT_EQ(found, s.expected);
      // The first round warms the blocks up; the second takes nothing.
      if (round == 1) {
        EXPECT_EQ(allocations, 0);
      }
    }
  }
}

}  // namespace
