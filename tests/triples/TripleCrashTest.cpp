// SPDX-License-Identifier: Apache-2.0
// A process killed at any moment while it learns and flushes triples loses
// at most what it learned since its last flush, and leaves the file intact.
//
// Every round forks a child that opens the dictionary on one file and learns
// a sequence of triples fixed by the round's seed (sentence starts, second
// words and full contexts over a small vocabulary, so most are learned
// again), flushing every few triples. Before each flush it reports how many
// triples it has learned, and again once the flush returned 0. The parent
// kills it with SIGKILL after a random delay: during the load, between two
// triples or inside a flush. Then a second reader (plain sqlite3) checks
// PRAGMA integrity_check and compares the table with a model: the file read
// before the round plus the first m triples of the sequence, where m is the
// count of the last completed flush, or of the last one started when the
// kill fell inside it (its commit may or may not have landed). Any other
// state, a half-written flush or a lost one, fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "TripleTestSupport.h"
#include "reliability/ReliabilitySupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "triples/WordTripleDict.h"

namespace {

using kestarin_test::ChildProcess;
using kestarin_test::LearnRecord;
using kestarin_test::StoredNumbers;

const int kRounds = 40;
const int kMaxSteps = 20000;
// What the logLines field of a record says in this test.
const int kFlushStarted = 1;
const int kFlushDone = 2;

const char* const kWords[] = {"\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8",
                              "\xd9\x81\xd9\x8a",
                              "\xd9\x85\xd9\x86",
                              "\xd8\xa8\xd9\x8a\xd8\xaa",
                              "the",
                              "quick",
                              "brown",
                              "fox",
                              "jumps",
                              "over",
                              "lazy",
                              "dog"};
const int kWordCount = sizeof kWords / sizeof kWords[0];

struct Step {
  std::string w1, w2, w3;
  int recency;
  bool flushAfter;
};

// The step-th triple of a round's sequence; the same in child and parent.
Step stepOf(unsigned seed, int step) {
  std::mt19937 rng(seed * 100003u + (unsigned)step);
  Step s;
  const int kind = (int)(rng() % 4);
  s.w1 = kind >= 2 ? kWords[rng() % kWordCount] : "";
  s.w2 = kind >= 1 ? kWords[rng() % kWordCount] : "";
  s.w3 = kWords[rng() % kWordCount];
  s.recency = (int)(seed % 1000) * 1000 + step % 1000;
  s.flushAfter = rng() % 12 == 0;
  return s;
}

std::string keyOf(const Step& s) { return s.w1 + "|" + s.w2 + "|" + s.w3; }

// The child: learns and flushes until killed (or kMaxSteps, should the
// parent miss it). Records carry the learned count in pair.
int learnUntilKilled(const std::string& path, unsigned seed, int fd) {
  kestarin_test::LogCapture log;
  kestarinconime::WordTripleDict dict;
  dict.open(path.c_str());
  for (int step = 0; step < kMaxSteps; step++) {
    const Step s = stepOf(seed, step);
    if (!kestarin_test::learnTriple(dict, s.w1, s.w2, s.w3, s.recency)) return 3;
    if (!s.flushAfter) continue;
    kestarin_test::writeRecord(fd, LearnRecord{step + 1, 0, kFlushStarted});
    if (dict.flush() == 0) kestarin_test::writeRecord(fd, LearnRecord{step + 1, 0, kFlushDone});
  }
  return 0;
}

std::map<std::string, StoredNumbers> afterSteps(std::map<std::string, StoredNumbers> state,
                                                unsigned seed, int count) {
  for (int step = 0; step < count; step++) {
    const Step s = stepOf(seed, step);
    StoredNumbers& n = state[keyOf(s)];
    n.frequency = n.frequency + 1 > 65535 ? 65535 : n.frequency + 1;
    n.recency = s.recency;
  }
  return state;
}

void sleepMs(int ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

TEST(TripleCrashTest, AKilledLearnerLosesOnlyWhatItHadNotFlushedAndLeavesAnIntactFile) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("triples.db");
  std::mt19937 rng(20261225);
  int insideFlush = 0, afterAFlush = 0, beforeAnyFlush = 0, journals = 0;
  long long flushedTriples = 0;
  std::map<std::string, StoredNumbers> before;
  for (int round = 0; round < kRounds; round++) {
    const unsigned seed = 7 + round;
    ChildProcess child([&](int fd) { return learnUntilKilled(path, seed, fd); });
    std::vector<LearnRecord> records;
    // Two rounds in three wait for the first completed flush and kill within
    // the next few; the third kills at any moment from the start, the load
    // included.
    const bool afterFirstFlush = round % 3 != 2;
    if (afterFirstFlush) {
      while (child.readRecords(&records, 10000)) {
        bool done = false;
        for (const LearnRecord& r : records) done |= r.logLines == kFlushDone;
        if (done) break;
      }
    }
    sleepMs((int)(rng() % (afterFirstFlush ? 15 : 40)));
    child.readRecords(&records, 0);
    const int status = child.kill();
    child.readRecords(&records, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the child ended on its own (status " << status << ")";
    if (!kestarin_test::fileBytes(path + "-journal").empty()) journals++;

    int done = 0, started = 0;
    for (const LearnRecord& r : records) {
      if (r.logLines == kFlushDone && r.pair > done) done = r.pair;
      if (r.logLines == kFlushStarted && r.pair > started) started = r.pair;
    }
    const kestarin_test::TripleFile file = kestarin_test::readTripleFile(path);
    ASSERT_EQ(file.integrity, "ok") << "round " << round;
    const std::map<std::string, StoredNumbers> flushed = afterSteps(before, seed, done);
    if (started > done) {
      insideFlush++;
      const std::map<std::string, StoredNumbers> committed = afterSteps(before, seed, started);
      ASSERT_TRUE(file.triples == flushed || file.triples == committed)
          << "round " << round << ": the file is neither the state of the flush after " << done
          << " triples nor of the one after " << started;
    } else {
      ASSERT_TRUE(file.triples == flushed)
          << "round " << round << ": the file is not the state of the flush after " << done
          << " triples";
      if (done > 0)
        afterAFlush++;
      else
        beforeAnyFlush++;
    }
    flushedTriples += done;
    before = file.triples;
  }
  // Most rounds killed the child after at least one flush, mid-learning.
  EXPECT_GE(afterAFlush + insideFlush, kRounds / 2);
  printf(
      "kill rounds: %d (%d after a flush, %d inside a flush, %d before any flush, %d with a hot "
      "journal), %lld triples flushed, %zu distinct in the file\n",
      kRounds, afterAFlush, insideFlush, beforeAnyFlush, journals, flushedTriples, before.size());
  RecordProperty("killed_inside_flush", insideFlush);
  RecordProperty("hot_journals", journals);
}

}  // namespace
