// SPDX-License-Identifier: Apache-2.0
// A load that fails on an existing file (another connection holds it locked
// past the busy timeout) must never cost a stored count: the dictionary
// writes nothing until a load succeeds, retries the load at most once a
// second (on a clock the test moves by hand), and merges what it learned
// meanwhile with the stored pairs once they are in.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ContextTestSupport.h"
#include "context/ContextDict.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using kestarinconime::ContextDict;
using kestarin_test::ask;
using kestarin_test::learn;
using kestarin_test::packed;
using kestarin_test::pairValue;
using kestarin_test::Query;
using kestarin_test::readRows;
using kestarin_test::table;
using kestarin_test::typed;

long long testNow = 0;
long long testClock() { return testNow; }

const char kLoadFailedLine[] =
    "ContextDict::buildListFromFileDB:load failed, nothing is written until it succeeds";
const char kNotLoadedLine[] =
    "ContextDict::AddWordPair:not loaded, pair kept in memory until a load succeeds";

int countLines(const kestarin_test::LogCapture& capture, const std::string& text) {
  int n = 0;
  for (const std::string& m : capture.messages()) n += m == text ? 1 : 0;
  return n;
}

// A file with stored rows, held by a second connection in an exclusive
// transaction until release, and the test clock at 0.
class ContextLoadRetryTest : public kestarin_test::SecondConnectionTest {
 protected:
  // Stores the rows (an SQL VALUES list of word1, word2, frequency,
  // recency) and locks the file.
  void storeAndLock(const std::string& values) {
    path = dir.file("pairs.db");
    kestarin_test::execSql(path, kestarin_test::kCreateTable);
    kestarin_test::execSql(
        path, "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES " + values);
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &locker, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    testNow = 0;
  }
};

TEST_F(ContextLoadRetryTest, LockedLoadKeepsTheStoredCountsAndMergesWhatWasLearned) {
  storeAndLock("('a', 'b', 500, 7), ('c', 'd', 3, 2), ('m', 'n', 65000, 1)");
  const std::vector<std::string> stored = {"a|b|500|7", "c|d|3|2", "m|n|65000|1"};
  ContextDict dict(1, 1, testClock);
  {
    kestarin_test::LogCapture capture;
    dict.initData(path.c_str());
    EXPECT_EQ(countLines(capture, kLoadFailedLine), 1);
  }
  EXPECT_FALSE(dict.isLoaded());
  EXPECT_EQ(dict.pairTree().itemCount, 0);

  // Learned in memory only, each with its line, and no load is tried
  // within the second.
  {
    kestarin_test::LogCapture capture;
    learn(dict, u"a", u"b", 10);
    learn(dict, u"e", u"f", 12);
    for (int i = 0; i < 600; i++) learn(dict, u"m", u"n", 3);
    testNow = 999;
    learn(dict, u"a", u"b", 11);
    EXPECT_EQ(capture.messages(), std::vector<std::string>(603, kNotLoadedLine));
  }
  EXPECT_EQ(pairValue(dict, "a;b"), packed(11, 2));
  EXPECT_EQ(pairValue(dict, "m;n"), packed(3, 600));

  // A second later the load is tried again; the file is still locked.
  {
    kestarin_test::LogCapture capture;
    testNow = 1000;
    learn(dict, u"a", u"b", 13);
    EXPECT_EQ(countLines(capture, kLoadFailedLine), 1);
    testNow = 1999;
    Query q;
    q.previous = u"a";
    q.positions = typed(u"b");
    q.recency = 14;
    EXPECT_EQ(ask(dict, q).result, 1);  // the pair learned in memory
    EXPECT_EQ(countLines(capture, kLoadFailedLine), 1);
  }
  EXPECT_FALSE(dict.isLoaded());

  release();
  EXPECT_EQ(table(path), stored) << "the unloaded dictionary wrote to the file";

  // Still within the second after the last try: nothing is read or written.
  learn(dict, u"e", u"f", 13);
  EXPECT_FALSE(dict.isLoaded());
  EXPECT_EQ(table(path), stored);

  // The search that comes a second later loads and merges: counts added
  // (capped), the later stamp, new pairs added, no row twice.
  testNow = 2000;
  Query q;
  q.previous = u"a";
  q.positions = typed(u"b");
  q.recency = 20;
  kestarin_test::Answer answer = ask(dict, q);
  EXPECT_TRUE(dict.isLoaded());
  ASSERT_EQ(answer.suggestions.size(), 1u);
  EXPECT_EQ(answer.suggestions[0].score, (1000 / (20 - 13) + 503) * 2);
  EXPECT_EQ(pairValue(dict, "a;b"), packed(13, 503));
  EXPECT_EQ(pairValue(dict, "c;d"), packed(2, 3));
  EXPECT_EQ(pairValue(dict, "e;f"), packed(13, 2));
  EXPECT_EQ(pairValue(dict, "m;n"), packed(3, 65535));
  EXPECT_EQ(table(path),
            (std::vector<std::string>{"a|b|503|13", "c|d|3|2", "m|n|65535|3", "e|f|2|13"}));

  // From now on every pair is written as it is learned.
  learn(dict, u"a", u"b", 21);
  ContextDict reopened(1, 1);
  reopened.initData(path.c_str());
  EXPECT_EQ(pairValue(reopened, "a;b"), packed(21, 504));
  EXPECT_EQ(pairValue(reopened, "e;f"), packed(13, 2));
  EXPECT_EQ(pairValue(reopened, "m;n"), packed(3, 65535));
  EXPECT_EQ(readRows(path).size(), 4u);
}

// The merge keeps the later stamp whichever side it is on, and a file that
// is readable from the start is loaded once, with no retry afterwards.
TEST_F(ContextLoadRetryTest, MergeKeepsTheLaterStampAndALoadedFileIsNotReadAgain) {
  storeAndLock("('a', 'b', 4, 90)");
  ContextDict dict(1, 1, testClock);
  dict.initData(path.c_str());
  learn(dict, u"a", u"b", 50);  // older than the stored stamp
  release();
  testNow = 5000;
  learn(dict, u"x", u"y", 60);
  EXPECT_TRUE(dict.isLoaded());
  EXPECT_EQ(pairValue(dict, "a;b"), packed(90, 5));
  EXPECT_EQ(table(path), (std::vector<std::string>{"a|b|5|90", "x|y|1|60"}));

  // Changes made to the file by another connection after the load are not
  // read back: the loaded dictionary never reloads on its own.
  kestarin_test::execSql(path, "UPDATE wordpairs SET frequency = 9 WHERE word1 = 'a'");
  testNow = 90000;
  learn(dict, u"x", u"y", 61);
  EXPECT_EQ(pairValue(dict, "a;b"), packed(90, 5));
  EXPECT_EQ(table(path), (std::vector<std::string>{"a|b|9|90", "x|y|2|61"}));
}

// Pairs learned while unloaded are not lost when the dictionary is closed
// before its next retry: closing tries the load once more and merges them.
TEST_F(ContextLoadRetryTest, ClosingAnUnloadedDictionaryMergesWhatItLearned) {
  storeAndLock("('a', 'b', 500, 7)");
  {
    ContextDict dict(1, 1, testClock);
    dict.initData(path.c_str());
    learn(dict, u"a", u"b", 8);
    learn(dict, u"c", u"d", 9);
    release();
    EXPECT_FALSE(dict.isLoaded());
  }
  EXPECT_EQ(table(path), (std::vector<std::string>{"a|b|501|8", "c|d|1|9"}));
}

}  // namespace
