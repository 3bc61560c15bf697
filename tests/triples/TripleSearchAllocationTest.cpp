// SPDX-License-Identifier: Apache-2.0
// followers() allocates nothing, whatever it is asked: a busy context, a
// thin one, one never learned, words the rules refuse. The binary links the
// heap counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TripleTestSupport.h"
#include "support/HeapCounter.h"
#include "triples/WordTripleDict.h"

namespace {

using kestarin_test::HeapCounter;
using kestarin_test::units;

TEST(TripleSearchAllocationTest, FollowersAllocateNothing) {
  kestarinconime::WordTripleDict dict;
  for (int i = 0; i < 20000; i++) {
    ASSERT_TRUE(kestarin_test::learnTriple(dict, i % 3 == 0 ? "" : "w" + std::to_string(i % 50),
                                           i % 3 == 0 ? "" : "v" + std::to_string(i % 7),
                                           "x" + std::to_string(i % 997), i));
  }
  struct Query {
    std::vector<unsigned short> w1, w2;
  };
  const std::vector<Query> queries = {{units(""), units("")},
                                      {units("w1"), units("v1")},
                                      {units("W2"), units("V2")},
                                      {units("nope"), units("v1")},
                                      {units("a;b"), units("c")},
                                      {units("w1"), units("")},
                                      {units(std::string(200, 'q')), units("v1")}};
  std::vector<kestarinconime::TripleFollower> out(16);
  long long total = 0;
  int placed = 0;
  for (const Query& q : queries) {  // warm-up
    dict.followers(q.w1.data(), (int)q.w1.size(), q.w2.data(), (int)q.w2.size(), out.data(), 16,
                   &total);
  }
  HeapCounter::start();
  for (int round = 0; round < 100; round++) {
    for (const Query& q : queries) {
      placed += dict.followers(q.w1.data(), (int)q.w1.size(), q.w2.data(), (int)q.w2.size(),
                               out.data(), 1 + round % 16, &total);
    }
  }
  EXPECT_EQ(HeapCounter::stop(), 0);
  EXPECT_GT(placed, 1000);  // the busy and thin contexts did answer
}

}  // namespace
