// SPDX-License-Identifier: Apache-2.0
// The triples in the file: what a flush writes and a new dictionary reads
// back, a file of word pairs only, foreign rows, a failed load that is
// retried and merged, and a busy file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TripleTestSupport.h"
#include "context/ContextDict.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "triples/WordTripleDict.h"

namespace {

using kestarin_test::execSql;
using kestarin_test::followersOf;
using kestarin_test::learnTriple;
using kestarin_test::LogCapture;
using kestarin_test::readTripleFile;
using kestarin_test::schemaOf;
using kestarin_test::StoredNumbers;
using kestarin_test::TempDir;
using kestarin_test::TripleFile;
using kestarinconime::WordTripleDict;

long long testNow = 0;
long long testClock() { return testNow; }

const char kLoadFailedLine[] =
    "WordTripleDict::open:load failed, nothing is written until it succeeds";

int countLines(const LogCapture& log, const std::string& text) {
  int n = 0;
  for (const std::string& m : log.messages()) n += m == text;
  return n;
}

// Every row of a query as "a|b|..." lines.
std::vector<std::string> rowsOf(const std::string& path, const std::string& query) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK) << query;
  while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
    std::string line;
    for (int c = 0; c < sqlite3_column_count(st); c++) {
      const unsigned char* t = sqlite3_column_text(st, c);
      line += (c > 0 ? "|" : "") + std::string(t != nullptr ? (const char*)t : "NULL");
    }
    out.push_back(line);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// A second connection on the file, holding a lock until released.
class Locker {
 public:
  Locker(const std::string& path, const char* begin) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, begin, nullptr, nullptr, nullptr), SQLITE_OK) << begin;
  }
  ~Locker() { release(); }
  // Ends the lock and at once takes another with begin, on the same
  // connection.
  void relock(const char* begin) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(sqlite3_exec(db, begin, nullptr, nullptr, nullptr), SQLITE_OK) << begin;
  }
  void release() {
    if (db == nullptr) return;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }

 private:
  sqlite3* db = nullptr;
};

// The milliseconds run() takes while locker, holding an exclusive lock,
// turns it after 600 ms into a write lock.
template <typename Run>
long long millisecondsWhileRelocking(Locker& locker, Run run) {
  std::thread relocker([&locker]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    locker.relock("BEGIN IMMEDIATE");
  });
  const auto start = std::chrono::steady_clock::now();
  run();
  const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
  relocker.join();
  return elapsed;
}

// Makes the file at path with the table, holding the one triple learned.
void writeOneTriple(const std::string& path, const std::string& w1, const std::string& w2,
                    const std::string& w3, int stamp) {
  WordTripleDict dict;
  ASSERT_TRUE(dict.open(path.c_str()));
  ASSERT_TRUE(learnTriple(dict, w1, w2, w3, stamp));
  ASSERT_EQ(dict.flush(), 0);
}

const std::string kKitab = "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8";  // كتاب
const std::string kFi = "\xd9\x81\xd9\x8a";                     // في

TEST(WordTripleTableTest, FlushedTriplesAreRowsAndComeBackInANewDictionary) {
  TempDir dir;
  const std::string path = dir.file("learned.db");
  {
    WordTripleDict dict;
    ASSERT_TRUE(dict.open(path.c_str()));
    ASSERT_TRUE(learnTriple(dict, "", "", kKitab, 4));
    ASSERT_TRUE(learnTriple(dict, "", kKitab, kFi, 4));
    ASSERT_TRUE(learnTriple(dict, "I", "am", "Here", 6));
    ASSERT_TRUE(learnTriple(dict, "i", "am", "here", 7));
    ASSERT_TRUE(learnTriple(dict, "i", "am", "home", 2));
    EXPECT_EQ(dict.unwrittenCount(), 4);
    EXPECT_EQ(dict.flush(), 0);
    EXPECT_EQ(dict.unwrittenCount(), 0);
    EXPECT_EQ(dict.flush(), 0);  // nothing left to write
    TripleFile file = readTripleFile(path);
    EXPECT_EQ(file.integrity, "ok");
    const std::map<std::string, StoredNumbers> expected = {{"||" + kKitab, {1, 4}},
                                                           {"|" + kKitab + "|" + kFi, {1, 4}},
                                                           {"i|am|here", {2, 7}},
                                                           {"i|am|home", {1, 2}}};
    EXPECT_EQ(file.triples, expected);
    // Learned again: only that triple is written again.
    ASSERT_TRUE(learnTriple(dict, "i", "am", "home", 9));
    EXPECT_EQ(dict.unwrittenCount(), 1);
    EXPECT_EQ(dict.flush(), 0);
    EXPECT_EQ(readTripleFile(path).triples.at("i|am|home"), (StoredNumbers{2, 9}));
    EXPECT_EQ(readTripleFile(path).rows, 4);
  }
  WordTripleDict reread;
  ASSERT_TRUE(reread.open(path.c_str()));
  EXPECT_TRUE(reread.isLoaded());
  EXPECT_EQ(reread.size(), 4u);
  EXPECT_EQ(reread.unwrittenCount(), 0);
  EXPECT_EQ(followersOf(reread, "i", "am"), (std::vector<std::string>{"home:2:9", "here:2:7"}));
  EXPECT_EQ(followersOf(reread, "", ""), std::vector<std::string>{kKitab + ":1:4"});
  EXPECT_EQ(followersOf(reread, "", kKitab), std::vector<std::string>{kFi + ":1:4"});
}

// The word pairs' file as the context dictionary makes it: opening it for
// triples changes nothing in it, and the first flush adds the table beside
// the pairs without touching them.
TEST(WordTripleTableTest, APairsFileReadsAsEmptyAndGetsTheTableOnTheFirstWrite) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  {
    kestarinconime::ContextDict pairs(2, 2);
    pairs.initData(path.c_str());
    std::vector<unsigned short> a = kestarin_test::units("good"),
                                b = kestarin_test::units("morning");
    pairs.AddWordPair(a.data(), (int)a.size(), b.data(), (int)b.size(), 3);
    pairs.AddWordPair(a.data(), (int)a.size(), b.data(), (int)b.size(), 4);
  }
  const std::string schema = schemaOf(path);
  const std::vector<std::string> pairRows = rowsOf(path, "SELECT * FROM wordpairs ORDER BY _id");
  ASSERT_EQ(pairRows, std::vector<std::string>{"1|good|morning|2|4"});
  {
    WordTripleDict dict;
    ASSERT_TRUE(dict.open(path.c_str()));
    EXPECT_EQ(dict.size(), 0u);
    EXPECT_EQ(schemaOf(path), schema);
    EXPECT_FALSE(readTripleFile(path).hasTable);
    ASSERT_TRUE(learnTriple(dict, "good", "morning", "sir", 5));
    EXPECT_EQ(dict.flush(), 0);
  }
  TripleFile file = readTripleFile(path);
  EXPECT_TRUE(file.hasTable);
  EXPECT_EQ(file.triples.at("good|morning|sir"), (StoredNumbers{1, 5}));
  EXPECT_EQ(rowsOf(path, "SELECT * FROM wordpairs ORDER BY _id"), pairRows);
  // The old schema is all still there, word for word, with one table added.
  const std::string now = schemaOf(path);
  EXPECT_NE(now.find(schema.substr(0, schema.find('\n'))), std::string::npos);
  EXPECT_EQ(rowsOf(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"wordpairs", "wordtriples"}));
  // And the context dictionary reads its pairs as before.
  kestarinconime::ContextDict again(2, 2);
  again.initData(path.c_str());
  EXPECT_EQ(again.pairTree().itemCount, 1);
}

// Rows another writer left: each one the rules refuse is skipped with one
// log line, the others load (capitals folded, marks dropped, a frequency
// above the cap capped, a triple stored twice in two spellings merged).
TEST(WordTripleTableTest, ForeignRowsAreSkippedWithOneLogLineEach) {
  TempDir dir;
  const std::string path = dir.file("foreign.db");
  writeOneTriple(path, "x", "y", "ok", 3);
  const std::string longWord(129, 'q');
  execSql(path,
          "INSERT INTO wordtriples (word1, word2, word3, frequency, recency) VALUES "
          "('A', 'B', 'C', 1, 1), ('a', 'b', 'c', 2, 5), "
          "('a', 'b', 'big', 70000, 2), "
          "('a', 'b', '\xd9\x83\xd9\x8e\xd8\xaa', 1, 1), "  // a mark inside
          "('a', 'b', '" +
              longWord +
              "', 1, 1), "                             // too long
              "('a', 'b', 'x;y', 1, 1), "              // separator
              "('a', 'b', '\xc4\x80', 1, 1), "         // U+0100
              "('a', '', 'c', 1, 1), "                 // empty second word
              "('a', 'b', '', 1, 1), "                 // no third word
              "('a', 'b', 'zero', 0, 1), "             // no count
              "('a', 'b', 'far', 1, 1099511627776), "  // stamp beyond 32 bits
              "('a', 'b', '\xd9\x8e', 1, 1)");         // marks only
  LogCapture log;
  WordTripleDict dict;
  ASSERT_TRUE(dict.open(path.c_str()));
  EXPECT_EQ(log.lines().size(), 8u);
  for (const std::string& m : log.messages()) EXPECT_NE(m.find("skipped"), std::string::npos) << m;
  EXPECT_EQ(followersOf(dict, "a", "b"),
            (std::vector<std::string>{"big:65535:2", "c:3:5", "\xd9\x83\xd8\xaa:1:1"}));
  EXPECT_EQ(followersOf(dict, "x", "y"), std::vector<std::string>{"ok:1:3"});
  EXPECT_EQ(dict.size(), 4u);
  EXPECT_EQ(dict.unwrittenCount(), 0);
}

// Stored rows at the edges of the load's rules: stamps at the ends of
// 32 bits load and one beyond is skipped; a count beyond 32 bits is capped,
// not cut to its low bits; a triple stored in two spellings adds up to the
// cap and keeps the later stamp, whichever row comes first; and a row whose
// first two words differ from the row before gets its own context and its
// own words, even when its second word begins the one before ("xy" after
// "xyz": the rows come in key order).
TEST(WordTripleTableTest, StoredRowsAtTheEdgesOfTheRules) {
  TempDir dir;
  const std::string path = dir.file("edges.db");
  writeOneTriple(path, "x", "y", "ok", 3);
  execSql(path,
          "INSERT INTO wordtriples (word1, word2, word3, frequency, recency) VALUES "
          "('E', 'F', 'G', 60000, 9), ('e', 'f', 'g', 60000, 5), "
          "('s', 't', 'max', 1, 2147483647), ('s', 't', 'min', 1, -2147483648), "
          "('s', 't', 'over', 1, 2147483648), ('s', 't', 'under', 1, -2147483649), "
          "('s', 't', 'huge', 4294967303, 3), "
          "('a', 'xyz', 'one', 1, 1), ('b', 'xy', 'two', 2, 1)");
  LogCapture log;
  WordTripleDict dict;
  ASSERT_TRUE(dict.open(path.c_str()));
  EXPECT_EQ(log.lines().size(), 2u);  // over, under
  long long total = 0;
  EXPECT_EQ(followersOf(dict, "e", "f", 64, &total), std::vector<std::string>{"g:65535:9"});
  EXPECT_EQ(total, 65535);
  EXPECT_EQ(followersOf(dict, "s", "t", 64, &total),
            (std::vector<std::string>{"huge:65535:3", "max:1:2147483647", "min:1:-2147483648"}));
  EXPECT_EQ(total, 65537);
  EXPECT_EQ(followersOf(dict, "a", "xyz"), std::vector<std::string>{"one:1:1"});
  EXPECT_EQ(followersOf(dict, "b", "xy"), std::vector<std::string>{"two:2:1"});
  EXPECT_TRUE(followersOf(dict, "b", "xyz").empty());
  EXPECT_EQ(dict.size(), 7u);
}

// A loaded dictionary refuses a second open: it neither reads the other
// file nor writes to it, and goes on writing to its own.
TEST(WordTripleTableTest, ALoadedDictionaryRefusesASecondOpen) {
  TempDir dir;
  const std::string first = dir.file("first.db");
  const std::string second = dir.file("second.db");
  writeOneTriple(second, "p", "q", "r", 1);
  WordTripleDict dict;
  ASSERT_TRUE(dict.open(first.c_str()));
  ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 2));
  LogCapture log;
  EXPECT_FALSE(dict.open(second.c_str()));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(followersOf(dict, "p", "q").empty());
  EXPECT_EQ(dict.unwrittenCount(), 1);
  EXPECT_EQ(dict.flush(), 0);
  EXPECT_EQ(readTripleFile(first).triples,
            (std::map<std::string, StoredNumbers>{{"a|b|c", {1, 2}}}));
  EXPECT_EQ(readTripleFile(second).triples,
            (std::map<std::string, StoredNumbers>{{"p|q|r", {1, 1}}}));
}

// SQLite's names ignore case: a table another writer created as
// "WordTriples" is read, and written to by the next flush.
TEST(WordTripleTableTest, TheTableIsFoundWhateverTheCaseOfItsName) {
  TempDir dir;
  const std::string path = dir.file("cased.db");
  execSql(
      path,
      "CREATE TABLE WordTriples (word1 TEXT NOT NULL, word2 TEXT NOT NULL, word3 TEXT NOT NULL, "
      "frequency INTEGER NOT NULL, recency INTEGER NOT NULL, PRIMARY KEY (word1, word2, word3)); "
      "INSERT INTO WordTriples VALUES ('a', 'b', 'c', 4, 2)");
  {
    WordTripleDict dict;
    ASSERT_TRUE(dict.open(path.c_str()));
    EXPECT_EQ(followersOf(dict, "a", "b"), std::vector<std::string>{"c:4:2"});
    ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 3));
    EXPECT_EQ(dict.flush(), 0);
  }
  WordTripleDict again;
  ASSERT_TRUE(again.open(path.c_str()));
  EXPECT_EQ(followersOf(again, "a", "b"), std::vector<std::string>{"c:5:3"});
}

// A table of the name without the NOT NULL constraints: a NULL word is no
// word (not a sentence start), and numbers read as their text.
TEST(WordTripleTableTest, ANullWordIsSkippedNotReadAsASentenceStart) {
  TempDir dir;
  const std::string path = dir.file("loose.db");
  execSql(path,
          "CREATE TABLE wordtriples (word1, word2, word3, frequency, recency); "
          "INSERT INTO wordtriples VALUES (NULL, NULL, 'w', 1, 1), ('', '', 'v', 1, 1), "
          "('a', NULL, 'c', 1, 1), (12, 34, 56, 2, 2)");
  LogCapture log;
  WordTripleDict dict;
  ASSERT_TRUE(dict.open(path.c_str()));
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(followersOf(dict, "", ""), std::vector<std::string>{"v:1:1"});
  EXPECT_EQ(followersOf(dict, "12", "34"), std::vector<std::string>{"56:2:2"});
  EXPECT_EQ(dict.size(), 2u);
}

// The file is locked by another connection when the dictionary opens it:
// the triples learned meanwhile live in memory, nothing is written, the
// load is retried by flush at most once a second, and once it succeeds the
// learned counts are added to the stored ones.
TEST(WordTripleTableTest, AFailedLoadWritesNothingIsRetriedAndMergesWhatWasLearned) {
  TempDir dir;
  const std::string path = dir.file("locked.db");
  {
    WordTripleDict first;
    ASSERT_TRUE(first.open(path.c_str()));
    for (int i = 0; i < 3; i++) ASSERT_TRUE(learnTriple(first, "a", "b", "c", 5));
    ASSERT_EQ(first.flush(), 0);
  }
  testNow = 0;
  LogCapture log;
  Locker locker(path, "BEGIN EXCLUSIVE");
  WordTripleDict dict(testClock);
  EXPECT_FALSE(dict.open(path.c_str()));
  EXPECT_FALSE(dict.isLoaded());
  EXPECT_EQ(countLines(log, kLoadFailedLine), 1);
  ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 9));
  ASSERT_TRUE(learnTriple(dict, "a", "b", "d", 8));
  EXPECT_EQ(followersOf(dict, "a", "b"), (std::vector<std::string>{"c:1:9", "d:1:8"}));
  // Learning never tries the load again, however late it is.
  testNow = 5000;
  ASSERT_TRUE(learnTriple(dict, "a", "b", "d", 8));
  EXPECT_EQ(countLines(log, kLoadFailedLine), 1);
  // A flush does, at most once a second: the one at 5000 fails (still
  // locked), and within the second after it nothing is tried, locked or not.
  EXPECT_EQ(dict.flush(), 2);
  EXPECT_EQ(countLines(log, kLoadFailedLine), 2);
  testNow = 5999;
  EXPECT_EQ(dict.flush(), 2);
  locker.release();
  EXPECT_EQ(dict.flush(), 2);
  EXPECT_EQ(countLines(log, kLoadFailedLine), 2);
  EXPECT_EQ(readTripleFile(path).triples.at("a|b|c"), (StoredNumbers{3, 5}));
  testNow = 6000;
  EXPECT_EQ(dict.flush(), 0);
  EXPECT_TRUE(dict.isLoaded());
  EXPECT_EQ(followersOf(dict, "a", "b"), (std::vector<std::string>{"c:4:9", "d:2:8"}));
  const std::map<std::string, StoredNumbers> expected = {{"a|b|c", {4, 9}}, {"a|b|d", {2, 8}}};
  EXPECT_EQ(readTripleFile(path).triples, expected);
}

// A file that is not a database: the dictionary works in memory and never
// writes to it, not even when it goes.
TEST(WordTripleTableTest, AFileThatIsNoDatabaseIsNeverWritten) {
  TempDir dir;
  const std::string path = dir.file("garbage.db");
  const std::string garbage(8192, 'z');
  std::ofstream(path, std::ios::binary) << garbage;
  testNow = 0;
  {
    LogCapture log;
    WordTripleDict dict(testClock);
    EXPECT_FALSE(dict.open(path.c_str()));
    ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 1));
    testNow = 5000;
    EXPECT_EQ(dict.flush(), 1);
    EXPECT_EQ(dict.unwrittenCount(), 1);
    EXPECT_EQ(followersOf(dict, "a", "b"), std::vector<std::string>{"c:1:1"});
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

// Learning is in memory only: with the file gone after the open, learning
// makes no new file; the flush does.
TEST(WordTripleTableTest, LearningNeverTouchesTheFile) {
  TempDir dir;
  const std::string path = dir.file("gone.db");
  WordTripleDict dict;
  ASSERT_TRUE(dict.open(path.c_str()));
  ASSERT_EQ(remove(path.c_str()), 0);
  for (int i = 0; i < 100; i++)
    ASSERT_TRUE(learnTriple(dict, "a", "b", "w" + std::to_string(i % 7), i));
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(dict.unwrittenCount(), 7);
  EXPECT_EQ(dict.flush(), 0);
  EXPECT_EQ(readTripleFile(path).rows, 7);
}

// The file goes (removed, or another one put in its place) while the
// dictionary holds it: the next flush writes every triple held, not only
// those learned since the last flush, and leaves the new file's pairs alone.
TEST(WordTripleTableTest, AFileRemovedOrReplacedGetsEveryTripleAgain) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    TempDir dir;
    const std::string path = dir.file("moving.db");
    LogCapture log;
    WordTripleDict dict;
    ASSERT_TRUE(dict.open(path.c_str()));
    ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 1));
    ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 2));
    ASSERT_TRUE(learnTriple(dict, "", "", "a", 3));
    ASSERT_EQ(dict.flush(), 0);
    ASSERT_TRUE(learnTriple(dict, "", "a", "b", 4));
    if (replaced) {
      // Made while the old file is still there, so that it cannot be given
      // the old file's inode number (which a file made after the removal
      // may get, and is then taken for the old file).
      const std::string other = dir.file("other.db");
      execSql(other,
              "CREATE TABLE wordpairs (_id INTEGER PRIMARY KEY NOT NULL, word1 TEXT NOT NULL, "
              "word2 TEXT NOT NULL, frequency INTEGER NOT NULL, recency INTEGER NOT NULL); "
              "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES ('x', 'y', 5, 6)");
      ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    } else {
      ASSERT_EQ(remove(path.c_str()), 0);
    }
    EXPECT_EQ(dict.flush(), 0);
    const std::map<std::string, StoredNumbers> expected = {
        {"a|b|c", {2, 2}}, {"||a", {1, 3}}, {"|a|b", {1, 4}}};
    EXPECT_EQ(readTripleFile(path).triples, expected);
    if (replaced) {
      EXPECT_EQ(rowsOf(path, "SELECT word1, word2, frequency, recency FROM wordpairs"),
                std::vector<std::string>{"x|y|5|6"});
    }
    // Once written, the new file is the one held: a flush writes only what
    // is learned after it.
    ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 9));
    EXPECT_EQ(dict.unwrittenCount(), 1);
    EXPECT_EQ(dict.flush(), 0);
    EXPECT_EQ(readTripleFile(path).triples.at("a|b|c"), (StoredNumbers{3, 9}));
  }
}

TEST(WordTripleTableTest, TheDestructorWritesWhatWasNotFlushed) {
  TempDir dir;
  const std::string path = dir.file("closing.db");
  {
    WordTripleDict dict;
    ASSERT_TRUE(dict.open(path.c_str()));
    ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 1));
  }
  EXPECT_EQ(readTripleFile(path).triples.at("a|b|c"), (StoredNumbers{1, 1}));
}

// Going while the file is locked: the open failed on an exclusive lock,
// which another connection turns after 600 ms into a write lock. The
// destructor's last load waits for the first (then reads), its write waits
// for the second: one busy timeout serves both, so the destructor returns
// after about 1000 ms, not 1600 (checked below 1400), and the file is left
// as it was. The same in a flush that loads first, which leaves the
// triples unwritten.
TEST(WordTripleTableTest, TheDestructorWaitsAtMostOneBusyTimeout) {
  for (bool byFlush : {false, true}) {
    SCOPED_TRACE(byFlush ? "flush" : "destructor");
    TempDir dir;
    const std::string path = dir.file("leaving.db");
    writeOneTriple(path, "a", "b", "c", 1);
    LogCapture log;
    testNow = 0;
    Locker locker(path, "BEGIN EXCLUSIVE");
    auto dict = std::make_unique<WordTripleDict>(testClock);
    EXPECT_FALSE(dict->open(path.c_str()));
    ASSERT_TRUE(learnTriple(*dict, "a", "b", "d", 2));
    testNow = 5000;  // the flush's load is due
    const long long elapsed = millisecondsWhileRelocking(locker, [&dict, byFlush]() {
      if (byFlush) {
        EXPECT_EQ(dict->flush(), 1);
      } else {
        dict.reset();
      }
    });
    EXPECT_GE(elapsed, 600);   // the load waited for the exclusive lock
    EXPECT_LT(elapsed, 1400);  // and the write only for what was left
    if (byFlush) {
      EXPECT_TRUE(dict->isLoaded());
    }
    locker.release();
    if (byFlush) continue;  // the destructor writes d once the file is free
    const std::map<std::string, StoredNumbers> expected = {{"a|b|c", {1, 1}}};
    EXPECT_EQ(readTripleFile(path).triples, expected);
  }
}

// Another connection writes the file: the flush gives up after one busy
// timeout and keeps every triple for the next flush, which writes them.
TEST(WordTripleTableTest, ABusyFileKeepsTheTriplesForTheNextFlush) {
  TempDir dir;
  const std::string path = dir.file("busy.db");
  LogCapture log;
  WordTripleDict dict;
  ASSERT_TRUE(dict.open(path.c_str()));
  ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 1));
  ASSERT_TRUE(learnTriple(dict, "a", "b", "d", 1));
  {
    Locker writer(path, "BEGIN IMMEDIATE");
    EXPECT_EQ(dict.flush(), 2);
    EXPECT_EQ(dict.unwrittenCount(), 2);
  }
  EXPECT_FALSE(readTripleFile(path).hasTable);
  ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 2));
  EXPECT_EQ(dict.unwrittenCount(), 2);
  EXPECT_EQ(dict.flush(), 0);
  const std::map<std::string, StoredNumbers> expected = {{"a|b|c", {2, 2}}, {"a|b|d", {1, 1}}};
  EXPECT_EQ(readTripleFile(path).triples, expected);
}

// Two waits in one flush: a writer holds the file for 600 ms (the begin
// waits for it), and a reader holds it throughout (the commit waits for it).
// One busy timeout serves both, so the flush gives up after about 1000 ms,
// not 1600. The bound checked is loose (1400 ms) so that a slow machine does
// not fail it; two full timeouts would.
TEST(WordTripleTableTest, OneBusyTimeoutCoversEveryWaitOfAFlush) {
  TempDir dir;
  const std::string path = dir.file("waits.db");
  WordTripleDict dict;
  ASSERT_TRUE(dict.open(path.c_str()));
  ASSERT_TRUE(learnTriple(dict, "a", "b", "c", 1));
  ASSERT_EQ(dict.flush(), 0);
  ASSERT_TRUE(learnTriple(dict, "a", "b", "d", 1));
  Locker reader(path, "BEGIN; SELECT count(*) FROM wordtriples;");
  auto writer = std::make_unique<Locker>(path, "BEGIN IMMEDIATE");
  std::thread releaser([&writer]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    writer->release();
  });
  const auto start = std::chrono::steady_clock::now();
  const int left = dict.flush();
  const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
  releaser.join();
  EXPECT_EQ(left, 1);
  EXPECT_GE(elapsed, 600);   // it did wait for the writer
  EXPECT_LT(elapsed, 1400);  // and not a second timeout for the reader
  reader.release();
  EXPECT_EQ(readTripleFile(path).triples.count("a|b|d"), 0u);
  EXPECT_EQ(dict.flush(), 0);
  EXPECT_EQ(readTripleFile(path).triples.count("a|b|d"), 1u);
}

}  // namespace
