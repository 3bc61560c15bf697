// SPDX-License-Identifier: Apache-2.0
// Pairs the file does not hold yet: learned in memory only (deferred), or
// learned while a write failed (another connection holds the write lock).
// They stay marked unwritten, with their counts, until a write goes through:
// the next flush, the next learning that writes, or the close. The file is
// read back with plain sqlite3 calls; the second connection is real.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ContextTestSupport.h"
#include "context/ContextDict.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using kestarinconime::ContextDict;
using kestarin_test::learn;
using kestarin_test::packed;
using kestarin_test::pairValue;
using kestarin_test::table;

long long testNow = 0;
long long testClock() { return testNow; }

void learnLater(ContextDict& dict, const std::u16string& first, const std::u16string& second,
                int recency) {
  std::u16string a = first, b = second;
  EXPECT_EQ(dict.learnPairDeferred(reinterpret_cast<unsigned short*>(&a[0]), (int)a.size(),
                                   reinterpret_cast<unsigned short*>(&b[0]), (int)b.size(),
                                   recency),
            0);
}

class ContextUnwrittenTest : public kestarin_test::SecondConnectionTest {
 protected:
  void SetUp() override {
    path = dir.file("pairs.db");
    testNow = 0;
  }
  // A second connection takes the write lock (readers still read).
  void lock() {
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &locker, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
};

// Deferred pairs are searched at once but written only by a flush, and a
// flush writes them with the counts the tree holds.
TEST_F(ContextUnwrittenTest, DeferredPairsReachTheFileWithTheNextFlush) {
  ContextDict dict(1, 1, testClock);
  dict.initData(path.c_str());
  learn(dict, u"a", u"b", 1);
  learnLater(dict, u"a", u"b", 2);
  learnLater(dict, u"a", u"b", 3);
  learnLater(dict, u"c", u"d", 4);
  EXPECT_EQ(dict.unwrittenCount(), 2);
  EXPECT_EQ(pairValue(dict, "a;b"), packed(3, 3));
  EXPECT_EQ(pairValue(dict, "c;d"), packed(4, 1));
  EXPECT_EQ(table(path), std::vector<std::string>{"a|b|1|1"});

  EXPECT_EQ(dict.flushUnwritten(), 0);
  EXPECT_EQ(dict.unwrittenCount(), 0);
  EXPECT_EQ(table(path), (std::vector<std::string>{"a|b|3|3", "c|d|1|4"}));
  // A second flush has nothing to add.
  EXPECT_EQ(dict.flushUnwritten(), 0);
  EXPECT_EQ(table(path), (std::vector<std::string>{"a|b|3|3", "c|d|1|4"}));
}

// The next learning that writes takes the deferred pairs along, and so does
// the close.
TEST_F(ContextUnwrittenTest, DeferredPairsGoWithTheNextWriteAndWithTheClose) {
  {
    ContextDict dict(1, 1, testClock);
    dict.initData(path.c_str());
    learnLater(dict, u"x", u"y", 5);
    learnLater(dict, u"x", u"z", 6);
    learn(dict, u"p", u"q", 7);
    EXPECT_EQ(dict.unwrittenCount(), 0);
    EXPECT_EQ(table(path), (std::vector<std::string>{"x|y|1|5", "x|z|1|6", "p|q|1|7"}));
    learnLater(dict, u"x", u"y", 8);
    EXPECT_EQ(dict.unwrittenCount(), 1);
  }
  EXPECT_EQ(table(path), (std::vector<std::string>{"x|y|2|8", "x|z|1|6", "p|q|1|7"}));
}

// Writes that fail on a locked file keep every pair with its full count;
// after the lock goes, one learning writes them all, in one transaction.
TEST_F(ContextUnwrittenTest, PairsWhoseWritesFailedGoWithTheNextWriteThatSucceeds) {
  ContextDict dict(1, 1, testClock);
  dict.initData(path.c_str());
  learn(dict, u"a", u"b", 1);
  lock();
  {
    kestarin_test::LogCapture capture;
    for (int i = 0; i < 5; i++) learn(dict, u"a", u"b", 2 + i);
    for (int i = 0; i < 30; i++)
      learn(dict, u"n", std::u16string(1, (char16_t)(u'a' + i % 26)) + u"w", 10 + i);
    // Every call that could not write says so.
    int failedCalls = 0;
    for (const std::string& m : capture.messages()) {
      failedCalls += m == "ContextDB::addPairs:the file could not be locked for writing";
    }
    EXPECT_EQ(failedCalls, 35);
  }
  EXPECT_EQ(dict.unwrittenCount(), 1 + 26);
  EXPECT_EQ(dict.flushUnwritten(), 27);  // still locked
  release();
  EXPECT_EQ(table(path), std::vector<std::string>{"a|b|1|1"});

  learn(dict, u"c", u"d", 50);
  EXPECT_EQ(dict.unwrittenCount(), 0);
  std::vector<std::string> rows = table(path);
  ASSERT_EQ(rows.size(), 28u);
  EXPECT_EQ(rows[0], "a|b|6|6");
  int nw = 0;
  for (const std::string& r : rows) {
    // Four second words came twice (i and i + 26), the others once.
    if (r.rfind("n|", 0) == 0) {
      nw++;
      const char letter = r[2];
      EXPECT_EQ(r.substr(3, 3), letter < 'e' ? "w|2" : "w|1") << r;
    }
  }
  EXPECT_EQ(nw, 26);
  EXPECT_EQ(rows.back(), "c|d|1|50");

  ContextDict reopened(1, 1);
  reopened.initData(path.c_str());
  EXPECT_EQ(pairValue(reopened, "a;b"), packed(6, 6));
  EXPECT_EQ(pairValue(reopened, "n;aw"), packed(36, 2));
}

// A flush waits for the lock no more than one busy timeout in all, and the
// pairs it could not write stay unwritten for the close, which writes them
// once the lock is gone.
TEST_F(ContextUnwrittenTest, AFlushOnALockedFileKeepsThePairsForTheClose) {
  {
    ContextDict dict(1, 1, testClock);
    dict.initData(path.c_str());
    for (int i = 0; i < 30; i++)
      learnLater(dict, u"k", std::u16string(1, (char16_t)(u'a' + i % 26)), i);
    lock();
    EXPECT_EQ(dict.flushUnwritten(), 26);
    release();
    EXPECT_EQ(dict.unwrittenCount(), 26);
    EXPECT_TRUE(table(path).empty());
  }
  std::vector<std::string> rows = table(path);
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows[0], "k|a|2|26");
  EXPECT_EQ(rows[25], "k|z|1|25");
}

bool exists(const std::string& file) {
  struct stat st;
  return stat(file.c_str(), &st) == 0;
}

// A dictionary whose load failed (another connection held the file) is
// closed while that connection still reads: the close cannot write, waits
// at most one busy timeout for all its pairs, and leaves them in the side
// file, which the next load adds to the table and removes.
TEST_F(ContextUnwrittenTest, ACloseThatCannotWriteLeavesTheSideFileWhichTheNextLoadMerges) {
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  kestarin_test::execSql(path,
                         "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES "
                         "('k', 'a', 100, 1), ('k', 'a', 5, 3)");
  lock();
  ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::chrono::steady_clock::duration closing;
  {
    ContextDict dict(1, 1, testClock);
    dict.initData(path.c_str());
    EXPECT_FALSE(dict.isLoaded());
    for (int i = 0; i < 30; i++)
      learn(dict, u"k", std::u16string(1, (char16_t)(u'a' + i % 26)), 10 + i);
    EXPECT_EQ(dict.unwrittenCount(), 26);
    // From the exclusive lock to a read transaction: a write can begin but
    // not commit.
    ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK; BEGIN; SELECT count(*) FROM wordpairs", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    testNow = 5000;
    kestarin_test::LogCapture capture;
    auto start = std::chrono::steady_clock::now();
    dict.~ContextDict();
    closing = std::chrono::steady_clock::now() - start;
    new (&dict) ContextDict(1, 1, testClock);
  }
  release();
  printf("close of 26 unwritten pairs on a busy file: %lld ms\n",
         (long long)std::chrono::duration_cast<std::chrono::milliseconds>(closing).count());
  const std::string side = path + "-unwritten";
  ASSERT_TRUE(exists(side));
  EXPECT_EQ(table(path), (std::vector<std::string>{"k|a|100|1", "k|a|5|3"}));
  std::vector<std::string> held = table(side);
  ASSERT_EQ(held.size(), 26u);
  EXPECT_NE(std::find(held.begin(), held.end(), "k|a|2|36"), held.end());

  ContextDict next(1, 1, testClock);
  next.initData(path.c_str());
  EXPECT_FALSE(exists(side));
  EXPECT_EQ(next.unwrittenCount(), 0);
  std::vector<std::string> rows = table(path);
  ASSERT_EQ(rows.size(), 26u);  // the two rows of k;a are one now
  EXPECT_EQ(rows[0], "k|a|107|36");
  EXPECT_EQ(pairValue(next, "k;a"), packed(36, 107));
  EXPECT_EQ(pairValue(next, "k;z"), packed(35, 1));
}

// A file removed or replaced while its dictionary is open is noticed at the
// next write: every pair the dictionary holds is written, with its whole
// count, to the file the path names now.
TEST_F(ContextUnwrittenTest, AFileRemovedOrReplacedWhileOpenGetsEveryPairHeld) {
  ContextDict dict(1, 1, testClock);
  dict.initData(path.c_str());
  for (int i = 0; i < 3; i++) learn(dict, u"a", u"b", 1 + i);
  learn(dict, u"c", u"d", 4);
  ASSERT_EQ(unlink(path.c_str()), 0);
  {
    kestarin_test::LogCapture capture;
    learn(dict, u"e", u"f", 5);
    EXPECT_TRUE(capture.contains(
        "ContextDict::AddWordPair:the database file was removed or replaced, every pair held is "
        "written to the file now at its path"));
  }
  EXPECT_EQ(dict.unwrittenCount(), 0);
  std::vector<std::string> rows = table(path);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"a|b|3|3", "c|d|1|4", "e|f|1|5"}));

  // Replaced by another file (a restored copy, say): the pairs are added
  // to what it holds.
  const std::string other = dir.file("other.db");
  kestarin_test::execSql(other, kestarin_test::kCreateTable);
  kestarin_test::execSql(other, "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES "
                                "('x', 'y', 5, 9)");
  ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
  learn(dict, u"c", u"d", 6);
  rows = table(path);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"a|b|3|3", "c|d|2|6", "e|f|1|5", "x|y|5|9"}));
  // The new file is the one known now: the next learning adds one.
  learn(dict, u"c", u"d", 7);
  rows = table(path);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows[1], "c|d|3|7");
}

}  // namespace
