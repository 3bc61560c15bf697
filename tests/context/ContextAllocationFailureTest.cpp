// SPDX-License-Identifier: Apache-2.0
// The context dictionary when a block cannot be had: the tree's item for a
// learned pair, the converted words, a search pattern, the converted previous
// word. Built with the containers' failing allocator (malloc, realloc, calloc
// and nothrow new fail on demand).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContextTestSupport.h"
#include "support/FailingAllocator.h"
#include "context/ContextDict.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using kestarinconime::ContextDict;
using kestarin_test::AllocationFailure;
using kestarin_test::Answer;
using kestarin_test::ask;
using kestarin_test::learn;
using kestarin_test::LogCapture;
using kestarin_test::pairCount;
using kestarin_test::pairValue;
using kestarin_test::Query;
using kestarin_test::readRows;
using kestarin_test::Suggestion;
using kestarin_test::typed;

class ContextAllocationFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("pairs.db");
    dict.initData(path.c_str());
  }
  kestarin_test::TempDir dir;
  std::string path;
  ContextDict dict{1, 1};
};

// A key whose item cannot be allocated stays in the tree with index -1: a
// search reports it and skips it, the pair is written by itself, and the next
// learning of the pair takes the insertion branch again, adding to the row.
TEST_F(ContextAllocationFailureTest, PairWithoutItemIsReportedBySearchAndInsertedAgain) {
  learn(dict, u"x", u"ab", 90);
  LogCapture capture;
  {
    AllocationFailure fail(kestarin_test::kNew, 1, sizeof(TstItem<int>));
    learn(dict, u"x", u"ac", 91);
    EXPECT_EQ(fail.failures(), 1);
  }
  EXPECT_TRUE(
      capture.contains("TernarySearchTree::add1 Failed allocating item, tree item count was 2"));
  EXPECT_EQ(pairValue(dict, "x;ac"), -2);  // no item to read

  Query q;
  q.previous = u"x";
  q.positions = typed(u"a");
  capture.clear();
  Answer a = ask(dict, q);
  // 'x;ab' is match 1, 'x;ac' match 2.
  EXPECT_EQ(capture.messages(),
            std::vector<std::string>{"ContextDict::getSuggestions2:Match=2 Not found"});
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"ab", (1000 / 10 + 1) * 2}}));

  learn(dict, u"x", u"ac", 95);
  EXPECT_EQ(pairValue(dict, "x;ac"), (95 << 16) + 2);  // the tree takes the file's count
  std::vector<kestarin_test::Row> rows = readRows(path);
  ASSERT_EQ(rows.size(), 2u);  // one row per pair
  EXPECT_EQ(rows[1].word2, u"ac");
  EXPECT_EQ(rows[1].frequency, 2);
  EXPECT_EQ(rows[1].recency, 95);
}

TEST_F(ContextAllocationFailureTest, WordThatCannotBeConvertedLearnsNothing) {
  LogCapture capture;
  {
    AllocationFailure fail(kestarin_test::kMalloc, 1, 6);  // "alpha" and its 0 byte
    learn(dict, u"alpha", u"b", 3);
    EXPECT_EQ(fail.failures(), 1);
  }
  EXPECT_EQ(capture.messages(),
            std::vector<std::string>{"ContextDict::AddWordPair:Failed allocating the words"});
  EXPECT_EQ(pairCount(dict), 0);
  EXPECT_TRUE(readRows(path).empty());
  learn(dict, u"alpha", u"b", 3);
  EXPECT_EQ(pairValue(dict, "alpha;b"), (3 << 16) + 1);
}

TEST_F(ContextAllocationFailureTest, SearchWithoutItsPreviousWordReportsAndFindsNothing) {
  learn(dict, u"x", u"ab", 90);
  learn(dict, u"ab", u"cd", 90);
  Query q;
  q.previous = u"xyz";
  q.positions = typed(u"a");
  LogCapture capture;
  Answer a;
  {
    // The converted previous word takes the search's first block.
    AllocationFailure fail(kestarin_test::kMalloc, 1, 4);
    a = ask(dict, q);
    EXPECT_EQ(fail.failures(), 1);
  }
  EXPECT_EQ(a.result, 0);
  EXPECT_TRUE(a.restIsZero);
  EXPECT_EQ(
      capture.messages(),
      std::vector<std::string>{"ContextDict::getSuggestions1:Failed allocating the previous word"});
}

// The patterns of a search are built in one block kept between searches
// ("x;" and a letter and "*": five bytes with the zero). When it cannot be
// made the search finds nothing and says so; once made, later searches of
// that size take no memory at all.
TEST_F(ContextAllocationFailureTest, APatternBlockThatCannotBeAllocatedFindsNothing) {
  learn(dict, u"x", u"ab", 90);
  learn(dict, u"x", u"cb", 90);
  learn(dict, u"x", u"db", 90);
  Query q;
  q.previous = u"x";
  q.positions = {{'a', 'c', 'd'}};
  LogCapture capture;
  Answer a;
  {
    AllocationFailure fail(kestarin_test::kMalloc, 1, 5);
    a = ask(dict, q);
    EXPECT_EQ(fail.failures(), 1);
  }
  EXPECT_EQ(capture.messages(),
            std::vector<std::string>{"ContextDict::getSuggestions:Failed allocating a pattern"});
  EXPECT_EQ(a.result, 0);
  // With memory back, all three.
  a = ask(dict, q);
  EXPECT_EQ(a.result, 3);
  EXPECT_EQ(a.suggestions[0], (Suggestion{u"ab", (100 + 1) * 2}));
}

// The blocks of a load are grown while the rows come in: a block that cannot
// grow fails the load, logged, and nothing is written until a later load
// succeeds, which brings in the stored pairs and the one learned meanwhile.
TEST(ContextLoadAllocationFailureTest, LoadWithoutRoomForItsPairsFailsAndALaterOneSucceeds) {
  struct Case {
    const char* name;
    size_t size;  // the first block of keys (bytes) or of pair starts
    std::string line;
  } cases[] = {
      {"keys", 16384, "ContextDict::buildListFromFileDB:Failed allocating 16384 bytes of keys"},
      {"pairs", 1024 * sizeof(size_t),
       "ContextDict::buildListFromFileDB:Failed allocating 1024 pairs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kestarin_test::TempDir dir;
    const std::string path = dir.file("pairs.db");
    {
      ContextDict writer(1, 1);
      writer.initData(path.c_str());
      learn(writer, u"x", u"ab", 5);
      learn(writer, u"x", u"ab", 6);
    }
    ContextDict dict(1, 1, [] { return 0LL; });  // no retry falls due by itself
    LogCapture capture;
    {
      AllocationFailure fail(kestarin_test::kRealloc, 1, c.size);
      dict.initData(path.c_str());
      EXPECT_EQ(fail.failures(), 1);
    }
    EXPECT_EQ(
        capture.messages(),
        (std::vector<std::string>{
            c.line,
            "ContextDict::buildListFromFileDB:load failed, nothing is written until it succeeds"}));
    EXPECT_FALSE(dict.isLoaded());
    learn(dict, u"x", u"cd", 7);  // kept in memory
    EXPECT_EQ(readRows(path).size(), 1u);
    myString again(path.c_str());
    dict.buildListFromFileDB(again);
    EXPECT_TRUE(dict.isLoaded());
    EXPECT_EQ(pairValue(dict, "x;ab"), (6 << 16) + 2);
    EXPECT_EQ(pairValue(dict, "x;cd"), (7 << 16) + 1);
    EXPECT_EQ(readRows(path).size(), 2u);
  }
}

}  // namespace
