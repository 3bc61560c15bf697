// SPDX-License-Identifier: Apache-2.0
// A process that is killed while it learns word pairs loses nothing it was
// told was learned, and leaves a database file that SQLite finds intact.
//
// Every round forks a child that opens the context dictionary on one file
// and learns pairs from a shared vocabulary (new pairs and repeats, so both
// the INSERT and the UPDATE path run), reporting each pair over a pipe once
// AddWordPair has returned. The parent kills it with SIGKILL after a random
// delay, at any moment: during the load, between two pairs or in the middle
// of a write. After each kill a second reader (plain sqlite3) opens the
// file, which rolls back a hot journal, checks PRAGMA integrity_check and
// finds every pair reported so far, in this round or an earlier one, with
// at least the reported frequency. A second test kills closes that write
// the side file and loads that merge it, and finds no count lost or doubled.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <random>

#include "context/ContextDict.h"
#include "reliability/ReliabilitySupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestarin_test {
namespace {

const int kRounds = 60;
const int kVocabulary = 120;
const int kMaxDelayMs = 60;

// The child of one round: learns pairs until it is killed (or, should the
// parent miss it, after 5,000 of them).
int learnUntilKilled(const std::string& path, const std::vector<WordPair>& vocabulary,
                     unsigned seed, int writeFd) {
  LogCapture log;
  kestarinconime::ContextDict dict(2, 2);
  dict.initData(path.c_str());
  std::mt19937 rng(seed);
  for (int k = 0; k < 5000; k++) {
    int index = (int)(rng() % vocabulary.size());
    WordPair pair = vocabulary[index];
    size_t before = log.lines().size();
    dict.AddWordPair(pair.first.data(), (int)pair.first.size(), pair.second.data(),
                     (int)pair.second.size(), (int)(seed % 30000));
    std::string key = pairKey(pair);
    TernarySearchTree<int>& tree = dict.pairTree();
    int item = tree.search((const unsigned char*)key.c_str());
    uint32_t frequency = item >= 0 ? (uint32_t)tree.items[item]->value & 0xFFFF : 0;
    writeRecord(writeFd, LearnRecord{index, frequency, (int32_t)(log.lines().size() - before)});
  }
  return 0;
}

void sleepMs(int ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

TEST(CrashRecoveryTest, KilledLearnerLosesNoReportedPairAndLeavesAnIntactFile) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  const std::vector<WordPair> vocabulary = makeVocabulary(kVocabulary, 11, 'k');
  std::vector<unsigned> reported(vocabulary.size(), 0);
  std::mt19937 rng(20261222);
  int killedMidLearning = 0, killedBeforeFirstPair = 0, killedInsideWrite = 0;
  int totalReported = 0, loggedCalls = 0;

  for (int round = 0; round < kRounds; round++) {
    unsigned seed = 1000 + round;
    ChildProcess child([&](int fd) { return learnUntilKilled(path, vocabulary, seed, fd); });
    // Two rounds in three wait for the first learned pair and then kill
    // within the next few writes; the third kills at any moment from the
    // start, the load included. So the kills land mid-learning however slow
    // the machine (a sanitized build, a loaded CI runner) makes the load.
    std::vector<LearnRecord> records;
    bool afterFirstPair = round % 3 != 2;
    if (afterFirstPair) {
      while (records.empty() && child.readRecords(&records, 10000)) {
      }
    }
    // Of the rounds from the start, every other one kills within 3 ms, while
    // the child is still loading the file or writing its first pair.
    int maxDelay = afterFirstPair ? kMaxDelayMs / 3 : round % 2 == 0 ? 3 : kMaxDelayMs;
    int delay = (int)(rng() % (maxDelay + 1));
    sleepMs(delay);
    child.readRecords(&records, 0);
    int status = child.kill();
    child.readRecords(&records, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the child ended on its own (status " << status << ")";

    // A journal left behind means the kill fell inside a write transaction.
    if (!fileBytes(path + "-journal").empty()) killedInsideWrite++;
    if (records.empty()) {
      killedBeforeFirstPair++;
    } else {
      killedMidLearning++;
    }
    for (const LearnRecord& r : records) {
      ASSERT_GE(r.pair, 0);
      ASSERT_LT(r.pair, (int)vocabulary.size());
      if (r.frequency > reported[r.pair]) reported[r.pair] = r.frequency;
      loggedCalls += r.logLines > 0;
    }
    totalReported += (int)records.size();

    FileContents file = readDatabaseFile(path);
    ASSERT_EQ(file.integrity, "ok") << "round " << round << ", killed after " << delay << " ms";
    for (size_t i = 0; i < vocabulary.size(); i++) {
      if (reported[i] == 0) continue;
      auto it = file.pairs.find(pairKey(vocabulary[i]));
      ASSERT_NE(it, file.pairs.end())
          << "round " << round << ": pair " << i << " was reported learned and is missing";
      ASSERT_GE(it->second, reported[i])
          << "round " << round << ": pair " << i << " lost part of its count";
    }
  }
  // A learner on a healthy disk logs nothing.
  EXPECT_EQ(loggedCalls, 0);
  // At least the rounds that waited for a first pair killed mid-learning.
  EXPECT_GE(killedMidLearning, kRounds * 2 / 3);
  printf("kill rounds: %d (%d mid-learning, %d before the first pair, %d inside a write "
         "transaction), %d pairs reported\n",
         kRounds, killedMidLearning, killedBeforeFirstPair, killedInsideWrite, totalReported);
  RecordProperty("kill_rounds", kRounds);
  RecordProperty("killed_mid_learning", killedMidLearning);
  RecordProperty("killed_inside_write", killedInsideWrite);
  RecordProperty("pairs_reported", totalReported);
}

// The counts of every pair in the table and the side file together.
std::map<std::string, unsigned> heldCounts(const std::string& path, int* sideRows) {
  std::map<std::string, unsigned> counts;
  FileContents table = readDatabaseFile(path);
  EXPECT_EQ(table.integrity, "ok");
  for (const auto& pair : table.pairs) counts[pair.first] += pair.second;
  *sideRows = -1;
  struct stat st;
  const std::string side = path + "-unwritten";
  if (stat(side.c_str(), &st) == 0) {
    FileContents held = readDatabaseFile(side);
    EXPECT_TRUE(held.integrity == "ok" || held.rows == 0) << held.integrity;
    for (const auto& pair : held.pairs) counts[pair.first] += pair.second;
    *sideRows = held.rows;
  }
  return counts;
}

// A close that cannot write (the parent holds a read transaction on the
// table, so no write commits) puts its pairs into the side file; a later
// load merges the side file into the table. Both are killed at random
// moments. After every kill the table and the side file together hold
// either what they held before or that plus every pair of the close, and a
// merge, whole or cut short, changes no count: nothing is lost, nothing is
// counted twice.
TEST(CrashRecoveryTest, KillsDuringTheSideFileWriteOrItsMergeLoseAndDoubleNothing) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  const std::vector<WordPair> vocabulary = makeVocabulary(60, 12, 'm');
  {
    kestarinconime::ContextDict creator(2, 2);
    creator.initData(path.c_str());
  }
  std::mt19937 rng(20261225);
  int sideWritesKilled = 0, sideWritesDone = 0, mergesKilled = 0, mergesDone = 0;
  for (int round = 0; round < 24; round++) {
    int sideBefore = 0;
    const std::map<std::string, unsigned> before = heldCounts(path, &sideBefore);
    if (round % 2 == 0) {
      // Deferred learning, then a close that meets the read transaction.
      std::map<std::string, unsigned> learned;
      std::vector<int> picks;
      for (int k = 0; k < 40; k++) picks.push_back((int)(rng() % vocabulary.size()));
      for (int index : picks) learned[pairKey(vocabulary[index])]++;
      sqlite3* reader = nullptr;
      ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM wordpairs", nullptr, nullptr,
                             nullptr),
                SQLITE_OK);
      ChildProcess child([&](int fd) {
        LogCapture log;
        kestarinconime::ContextDict dict(2, 2);
        dict.initData(path.c_str());
        for (int index : picks) {
          WordPair pair = vocabulary[index];
          dict.learnPairDeferred(pair.first.data(), (int)pair.first.size(), pair.second.data(),
                                 (int)pair.second.size(), round);
        }
        writeRecord(fd, LearnRecord{0, 0, 0});
        return 0;
      });
      std::vector<LearnRecord> records;
      while (records.empty() && child.readRecords(&records, 10000)) {
      }
      ASSERT_EQ(records.size(), 1u);
      // The close waits one busy timeout, then writes the side file.
      sleepMs(900 + (int)(rng() % 300));
      int status = child.kill();
      sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(reader);
      int sideAfter = 0;
      std::map<std::string, unsigned> after = heldCounts(path, &sideAfter);
      std::map<std::string, unsigned> whole = before;
      for (const auto& pair : learned) whole[pair.first] += pair.second;
      if (WIFSIGNALED(status)) {
        sideWritesKilled++;
        EXPECT_TRUE(after == before || after == whole) << "round " << round;
      } else {
        sideWritesDone++;
        EXPECT_TRUE(after == whole) << "round " << round;
      }
    } else {
      // A load that merges the side file, killed within 60 ms.
      int delay = (int)(rng() % (round % 4 == 1 ? 8 : 60));
      ChildProcess child([&](int) {
        kestarinconime::ContextDict dict(2, 2);
        dict.initData(path.c_str());
        sleepMs(1000);
        return 0;
      });
      sleepMs(delay);
      child.kill();
      int sideAfter = 0;
      std::map<std::string, unsigned> after = heldCounts(path, &sideAfter);
      EXPECT_TRUE(after == before) << "round " << round << ": a merge changed the counts";
      if (sideBefore > 0 && sideAfter > 0) mergesKilled++;
      if (sideBefore > 0 && sideAfter < 0) mergesDone++;
    }
  }
  EXPECT_GT(sideWritesKilled + sideWritesDone, 0);
  printf("side file: %d writes killed, %d finished; %d merges killed before the end, %d finished\n",
         sideWritesKilled, sideWritesDone, mergesKilled, mergesDone);
}

}  // namespace
}  // namespace kestarin_test
