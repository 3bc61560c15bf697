// SPDX-License-Identifier: Apache-2.0
// The triples when a block cannot be had: every allocation of learning, of
// a load and of a flush is made to fail in turn, and each time the
// dictionary is exactly what the calls that succeeded made of it. Built
// with the failing allocator (malloc, realloc, calloc and nothrow new fail
// on demand).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "TripleTestSupport.h"
#include "support/FailingAllocator.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "triples/WordTripleDict.h"

namespace {

using kestarin_test::AllocationFailure;
using kestarin_test::followersOf;
using kestarin_test::learnTriple;
using kestarinconime::WordTripleDict;

typedef std::tuple<std::string, std::string, std::string> Triple;

// count triples; with count 1800 they grow every block: the word block,
// both tables, the triple and context arrays (about 1740 contexts), and the
// follower arrays of the sentence-start context (360 followers) and of a
// few others.
std::vector<Triple> sequence(int count) {
  std::vector<Triple> out;
  for (int i = 0; i < count; i++) {
    const std::string a = "w" + std::to_string(i % 47), b = "v" + std::to_string(i % 37);
    const std::string c = "long-word-for-the-block-" + std::to_string(i * 13 % 600);
    out.emplace_back(i % 5 == 0 ? "" : a, i % 5 == 0 ? "" : b, c);
  }
  return out;
}

// The followers of every context of the model, compared with the model.
void expectModel(WordTripleDict& dict, const std::map<Triple, std::pair<int, int>>& model, int n) {
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::pair<int, int>>>
      byContext;
  for (const auto& m : model)
    byContext[{std::get<0>(m.first), std::get<1>(m.first)}][std::get<2>(m.first)] = m.second;
  for (const auto& c : byContext) {
    long long total = 0, sum = 0;
    std::vector<std::string> got =
        followersOf(dict, c.first.first, c.first.second, (int)c.second.size() + 1, &total);
    ASSERT_EQ(got.size(), c.second.size()) << "failing call " << n;
    for (const auto& f : c.second) sum += f.second.first;
    EXPECT_EQ(total, sum) << "failing call " << n;
    for (const std::string& line : got) {
      const std::string word = line.substr(0, line.find(':'));
      const auto& numbers = c.second.at(word);
      EXPECT_EQ(line,
                word + ":" + std::to_string(numbers.first) + ":" + std::to_string(numbers.second))
          << "failing call " << n;
    }
  }
  EXPECT_EQ(dict.size(), model.size()) << "failing call " << n;
}

TEST(TripleAllocationFailureTest, ARefusedLearningChangesNothing) {
  const std::vector<Triple> triples = sequence(1800);
  int refusedTotal = 0;
  for (int n = 1;; n++) {
    kestarin_test::LogCapture log;
    WordTripleDict dict;
    std::map<Triple, std::pair<int, int>> model;
    int failures;
    int refused = 0;
    {
      AllocationFailure fail(kestarin_test::kAnyAllocation, n);
      for (size_t i = 0; i < triples.size(); i++) {
        const Triple& t = triples[i];
        if (learnTriple(dict, std::get<0>(t), std::get<1>(t), std::get<2>(t), (int)i)) {
          auto& m = model[t];
          m.first++;
          m.second = (int)i;
        } else {
          refused++;
        }
      }
      failures = fail.failures();
    }
    if (failures == 0) {
      printf("%d allocations of learning made to fail\n", n - 1);
      EXPECT_GT(n, 20);  // the sequence did grow the blocks many times
      break;
    }
    EXPECT_EQ(refused, 1) << "failing call " << n;
    EXPECT_EQ(dict.unwrittenCount(), (int)model.size());
    expectModel(dict, model, n);
    refusedTotal += refused;
    // What could not be learned then is learned now.
    for (size_t i = 0; i < triples.size(); i++) {
      const Triple& t = triples[i];
      ASSERT_TRUE(learnTriple(dict, std::get<0>(t), std::get<1>(t), std::get<2>(t), (int)i));
    }
  }
  EXPECT_GT(refusedTotal, 20);
}

long long testNow = 0;
long long testClock() { return testNow; }

// A load that fails part way leaves the dictionary as it was (unloaded, its
// learned triples in memory); a flush that fails leaves the triples
// unwritten and the file as it was. The next attempt without failures
// gives the merged state, and the file holds it.
TEST(TripleAllocationFailureTest, AFailedLoadOrFlushChangesNeitherMemoryNorFile) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("triples.db");
  const std::vector<Triple> triples = sequence(300);
  {
    WordTripleDict writer;
    ASSERT_TRUE(writer.open(path.c_str()));
    for (size_t i = 0; i < triples.size(); i++) {
      ASSERT_TRUE(learnTriple(writer, std::get<0>(triples[i]), std::get<1>(triples[i]),
                              std::get<2>(triples[i]), 1));
    }
    ASSERT_EQ(writer.flush(), 0);
  }
  const kestarin_test::TripleFile stored = kestarin_test::readTripleFile(path);
  int failedLoads = 0, failedFlushes = 0;
  for (int n = 1;; n++) {
    kestarin_test::LogCapture log;
    testNow = 0;
    WordTripleDict dict(testClock);
    ASSERT_TRUE(learnTriple(dict, "w1", "v1", "new", 7));
    ASSERT_TRUE(learnTriple(dict, std::get<0>(triples[3]), std::get<1>(triples[3]),
                            std::get<2>(triples[3]), 9));
    int failures;
    bool opened;
    {
      AllocationFailure fail(kestarin_test::kAnyAllocation, n);
      opened = dict.open(path.c_str());
      failures = fail.failures();
    }
    if (!opened) {
      failedLoads++;
      EXPECT_FALSE(dict.isLoaded());
      EXPECT_EQ(dict.size(), 2u);
      EXPECT_EQ(followersOf(dict, "w1", "v1"), std::vector<std::string>{"new:1:7"});
      // An unloaded dictionary may be opened again (the path itself may be
      // what could not be copied).
      ASSERT_TRUE(dict.open(path.c_str())) << "failing call " << n;
    }
    // Now the flush fails at its n-th allocation.
    int left;
    {
      AllocationFailure fail(kestarin_test::kAnyAllocation, n);
      left = dict.flush();
      failures += fail.failures();
    }
    if (failures == 0) break;
    if (left != 0) {
      failedFlushes++;
      EXPECT_EQ(left, dict.unwrittenCount());
      EXPECT_EQ(kestarin_test::readTripleFile(path).triples, stored.triples)
          << "failing call " << n;
      ASSERT_EQ(dict.flush(), 0) << "failing call " << n;
    }
    EXPECT_TRUE(dict.isLoaded());
    EXPECT_EQ(dict.size(), stored.triples.size() + 1) << "failing call " << n;
    EXPECT_EQ(dict.unwrittenCount(), 0);
    EXPECT_EQ(followersOf(dict, "w1", "v1", 1), std::vector<std::string>{"new:1:7"});
    // Every load of this loop merges the same two triples into the stored
    // ones once: the file is the stored state plus those, whatever failed.
    kestarin_test::TripleFile file = kestarin_test::readTripleFile(path);
    EXPECT_EQ(file.triples.at("w1|v1|new").frequency, 1) << "failing call " << n;
    const std::string second =
        std::get<0>(triples[3]) + "|" + std::get<1>(triples[3]) + "|" + std::get<2>(triples[3]);
    EXPECT_EQ(file.triples.at(second).frequency, stored.triples.at(second).frequency + 1)
        << "failing call " << n;
    // Back to the stored state for the next round.
    kestarin_test::execSql(path, "DELETE FROM wordtriples WHERE word3 = 'new'");
    kestarin_test::execSql(
        path, "UPDATE wordtriples SET frequency = " +
                  std::to_string(stored.triples.at(second).frequency) +
                  ", recency = " + std::to_string(stored.triples.at(second).recency) +
                  " WHERE word1 = '" + std::get<0>(triples[3]) + "' AND word2 = '" +
                  std::get<1>(triples[3]) + "' AND word3 = '" + std::get<2>(triples[3]) + "'");
  }
  printf("%d failed loads, %d failed flushes\n", failedLoads, failedFlushes);
  EXPECT_GT(failedLoads, 5);
  EXPECT_GT(failedFlushes, 2);
}

}  // namespace
