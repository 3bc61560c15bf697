// SPDX-License-Identifier: Apache-2.0
// Two processes learning into one database file at the same time.
//
// Each child opens its own context dictionary on the file and learns 1,000
// pairs from its own vocabulary and a vocabulary both share, the first 980
// as fast as it can, so that their write transactions meet SQLite's file locks and the
// busy timeout of 1000 ms. Each child captures its log lines, writes them to
// a file of its own and reports every call: the pair, its frequency in the
// child's tree and the number of log lines the call wrote.
//
// Checks: the file is intact; once both have closed, every pair holds
// exactly the number of times the two learned it (a write adds to what the
// other wrote, a failed write is taken along by a later one, and the last
// 20 pairs, learned in memory while the parent holds a read transaction,
// go with both closes into the side file, which a later load merges); every logged call names the
// failed write once. The number of failed writes is printed and recorded.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "context/ContextDict.h"
#include "reliability/ReliabilitySupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestarin_test {
namespace {

const int kPairsPerChild = 1000;
const int kVocabulary = 300;
const int kSharedVocabulary = 40;
const int kPairsAtClose = 20;

struct Learner {
  std::vector<WordPair> vocabulary;
  std::string logPath;
  std::vector<LearnRecord> records;
};

int learn(const std::string& path, const Learner& learner, unsigned seed, int readyFd,
          int startFd, int writeFd) {
  LogCapture log;
  kestarinconime::ContextDict dict(2, 2);
  dict.initData(path.c_str());
  // Both children start learning at the same moment, once both are loaded
  // (a load that meets the other child's writes is another test's case).
  if (write(readyFd, "r", 1) != 1) return 4;
  char go;
  if (read(startFd, &go, 1) != 1) return 2;
  std::mt19937 rng(seed);
  FILE* logFile = fopen(learner.logPath.c_str(), "w");
  if (logFile == nullptr) return 3;
  // The last pairs are learned in memory only, once the parent holds a read
  // transaction on the file: the close then cannot write them and leaves
  // them in the side file, which both learners add to at once.
  for (int k = 0; k < kPairsPerChild; k++) {
    const bool closing = k == kPairsPerChild - kPairsAtClose;
    if (closing) {
      if (write(readyFd, "d", 1) != 1) return 4;
      if (read(startFd, &go, 1) != 1) return 2;
    }
    int index = (int)(rng() % learner.vocabulary.size());
    const WordPair& pair = learner.vocabulary[index];
    size_t before = log.lines().size();
    if (k < kPairsPerChild - kPairsAtClose) {
      dict.AddWordPair(const_cast<unsigned short*>(pair.first.data()), (int)pair.first.size(),
                       const_cast<unsigned short*>(pair.second.data()), (int)pair.second.size(), k);
    } else {
      dict.learnPairDeferred(const_cast<unsigned short*>(pair.first.data()), (int)pair.first.size(),
                             const_cast<unsigned short*>(pair.second.data()),
                             (int)pair.second.size(), k);
    }
    for (size_t i = before; i < log.lines().size(); i++) {
      fprintf(logFile, "%d\t%s\n", k, log.lines()[i].message.c_str());
    }
    std::string key = pairKey(pair);
    TernarySearchTree<int>& tree = dict.pairTree();
    int item = tree.search((const unsigned char*)key.c_str());
    uint32_t frequency = item >= 0 ? (uint32_t)tree.items[item]->value & 0xFFFF : 0;
    writeRecord(writeFd, LearnRecord{index, frequency, (int32_t)(log.lines().size() - before)});
  }
  fclose(logFile);
  // The pairs still unwritten go with the close: to the side file, since
  // the parent still reads.
  return dict.unwrittenCount() > 0 ? 0 : 6;
}

TEST(ContentionTest, TwoLearnersOnOneFileAddUpTheirCountsAndLogEveryFailure) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  {
    // The table exists before the learners start, as after a first run.
    kestarinconime::ContextDict creator(2, 2);
    creator.initData(path.c_str());
  }
  Learner learners[2];
  learners[0].vocabulary = makeVocabulary(kVocabulary, 21, 'a');
  learners[1].vocabulary = makeVocabulary(kVocabulary, 22, 0x0628);
  const std::vector<WordPair> shared = makeVocabulary(kSharedVocabulary, 23, 'z');
  for (Learner& learner : learners) {
    learner.vocabulary.insert(learner.vocabulary.end(), shared.begin(), shared.end());
  }
  learners[0].logPath = dir.file("learner0.log");
  learners[1].logPath = dir.file("learner1.log");
  int ready[2];
  int start[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(start), 0);
  {
    ChildProcess first(
        [&](int fd) { return learn(path, learners[0], 31, ready[1], start[0], fd); });
    ChildProcess second(
        [&](int fd) { return learn(path, learners[1], 32, ready[1], start[0], fd); });
    close(ready[1]);
    close(start[0]);
    char loaded[2];
    ASSERT_EQ(read(ready[0], loaded, 1), 1);
    ASSERT_EQ(read(ready[0], loaded + 1, 1), 1);
    ASSERT_EQ(write(start[1], "gg", 2), 2);
    // Both done with their writes: a read transaction keeps their closes
    // from committing.
    ASSERT_EQ(read(ready[0], loaded, 1), 1);
    ASSERT_EQ(read(ready[0], loaded + 1, 1), 1);
    close(ready[0]);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM wordpairs", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    ASSERT_EQ(write(start[1], "cc", 2), 2);
    close(start[1]);
    ChildProcess* children[2] = {&first, &second};
    bool open[2] = {true, true};
    while (open[0] || open[1]) {
      for (int c = 0; c < 2; c++) {
        if (open[c]) open[c] = children[c]->readRecords(&learners[c].records, 50);
      }
    }
    for (int c = 0; c < 2; c++) {
      int status = children[c]->wait();
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "learner " << c << ": " << status;
    }
    sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
  }

  struct stat st;
  ASSERT_EQ(stat((path + "-unwritten").c_str(), &st), 0) << "the closes left no side file";
  {
    // A later load merges what a close left in the side file.
    kestarinconime::ContextDict merger(2, 2);
    merger.initData(path.c_str());
  }
  EXPECT_NE(stat((path + "-unwritten").c_str(), &st), 0) << "the side file was not merged";
  FileContents file = readDatabaseFile(path);
  ASSERT_EQ(file.integrity, "ok");
  // What both learned, pair by pair.
  std::map<std::string, unsigned> learned;
  int failedWrites[2] = {0, 0};
  for (int c = 0; c < 2; c++) {
    const Learner& learner = learners[c];
    ASSERT_EQ((int)learner.records.size(), kPairsPerChild) << "learner " << c;
    for (const LearnRecord& r : learner.records) {
      learned[pairKey(learner.vocabulary[r.pair])]++;
      if (r.logLines > 0) failedWrites[c]++;
    }
    // Every failed call names its failure once: a failed write by a
    // ContextDB line, a pair kept in memory by an unloaded dictionary by its
    // own line.
    std::string lines = fileBytes(learner.logPath);
    int writeFailures = 0;
    for (const char* name : {"\tContextDB::addPairs:", "\tContextDict::AddWordPair:not loaded"}) {
      for (size_t at = lines.find(name); at != std::string::npos; at = lines.find(name, at + 1)) {
        writeFailures++;
      }
    }
    EXPECT_EQ(writeFailures, failedWrites[c]) << "learner " << c << " log:\n" << lines;
  }
  int sharedSeen = 0;
  for (const auto& pair : learned) {
    auto it = file.pairs.find(pair.first);
    unsigned stored = it == file.pairs.end() ? 0 : it->second;
    EXPECT_EQ(stored, pair.second) << "a pair learned " << pair.second << " times is stored with "
                                   << stored;
    sharedSeen += pair.first[0] == 'z';
  }
  EXPECT_EQ(file.rows, (int)learned.size()) << "a pair has more than one row";
  EXPECT_GT(sharedSeen, kSharedVocabulary / 2);
  printf("contention: %d of %d writes failed on the busy timeout (learner 0: %d, learner 1: %d)\n",
         failedWrites[0] + failedWrites[1], 2 * (kPairsPerChild - kPairsAtClose), failedWrites[0],
         failedWrites[1]);
  RecordProperty("failed_writes", failedWrites[0] + failedWrites[1]);
}

}  // namespace
}  // namespace kestarin_test
