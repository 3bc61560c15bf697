// SPDX-License-Identifier: Apache-2.0
// Learning word pairs: the word-pair key and value, the table rows written
// beside them, loading a table back into the tree, and that nothing learned
// is lost when a dictionary is closed and opened again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ContextTestSupport.h"
#include "context/ContextDict.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using kestarinconime::ContextDict;
using kestarin_test::learn;
using kestarin_test::packed;
using kestarin_test::pairCount;
using kestarin_test::pairValue;
using kestarin_test::readRows;
using kestarin_test::Row;

// Gives each test a fresh temporary directory and a dictionary already opened on a file in it.
// Tests work through that dictionary, or open a second one on the same path to see what a load
// takes from the table.
class ContextLearningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("pairs.db");
    // Opening also creates the table: LoadsStoredRowsIntoTheTree inserts rows through SQL into
    // this path without creating it first.
    dict.initData(path.c_str());
  }
  // Declared before the dictionary, so it is destroyed after it: the database is closed while its
  // directory object still exists.
  kestarin_test::TempDir dir;
  std::string path;
  // The typed-letter and full-word multipliers of the search score. No test in this file searches,
  // so the expected values do not depend on them.
  ContextDict dict{2, 3};
};

TEST_F(ContextLearningTest, CountsAndStampsThePairInTreeAndTable) {
  learn(dict, u"ab", u"cd", 7);
  // A tree value holds the stamp above the low 16 bits and the count in them: 7 x 65536 + 1 =
  // 458753.
  EXPECT_EQ(pairValue(dict, "ab;cd"), 458753);
  std::vector<Row> rows = readRows(path);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].word1, u"ab");
  EXPECT_EQ(rows[0].word2, u"cd");
  EXPECT_EQ(rows[0].frequency, 1);
  EXPECT_EQ(rows[0].recency, 7);

  learn(dict, u"ab", u"cd", 9);
  // 9 x 65536 + 2 = 589826: the count goes up by one and the new stamp replaces the old. The table
  // still has one row, because the existing one is updated.
  EXPECT_EQ(pairValue(dict, "ab;cd"), 589826);
  rows = readRows(path);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].frequency, 2);
  EXPECT_EQ(rows[0].recency, 9);

  // The stamp is replaced, not maximised.
  learn(dict, u"ab", u"cd", 3);
  EXPECT_EQ(pairValue(dict, "ab;cd"), (3 << 16) + 3);
  rows = readRows(path);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].frequency, 3);
  EXPECT_EQ(rows[0].recency, 3);
  EXPECT_EQ(pairCount(dict), 1);
}

TEST_F(ContextLearningTest, KeysFoldLatinCapitalsAndMapArabicLetters) {
  learn(dict, u"The", u"Cat", 1);
  learn(dict, u"the", u"cat", 2);
  EXPECT_EQ(pairValue(dict, "the;cat"), (2 << 16) + 2);
  // meem noon ; lam alef: the Windows-1256 bytes of the letters.
  learn(dict, u"\u0645\u0646", u"\u0644\u0627", 4);
  EXPECT_EQ(pairValue(dict, "\xE3\xE4;\xE1\xC7"), (4 << 16) + 1);
  // The order of the words matters.
  learn(dict, u"cat", u"the", 5);
  EXPECT_EQ(pairValue(dict, "cat;the"), (5 << 16) + 1);
  EXPECT_EQ(pairValue(dict, "the;cat"), (2 << 16) + 2);
  EXPECT_EQ(pairCount(dict), 3);

  // The indexes below follow the order in which the pairs were first learned. The second "the;cat"
  // changed its row in place, so three rows stand for four calls.
  std::vector<Row> rows = readRows(path);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].word1, u"the");  // stored folded
  EXPECT_EQ(rows[0].frequency, 2);
  EXPECT_EQ(rows[1].word1, u"\u0645\u0646");  // stored as Unicode Arabic text
  EXPECT_EQ(rows[1].word2, u"\u0644\u0627");
}

TEST_F(ContextLearningTest, WordBoundariesOfTheKey) {
  struct Case {
    std::u16string first;
    int firstLength;  // as passed; -1 means first.size()
    std::u16string second;
    std::string key;
  } cases[] = {
      {u"", -1, u"b", ";b"},
      {u"a", -1, u"", "a;"},
      {u"xyz", -3, u"b", ";b"},          // a negative length counts as 0
      // Units outside the alphabet (U+0500, U+0100) are not learned at all:
      // ContextDictForeignTextTest.
      {u"abcdef", 2, u"g", "ab;g"},       // the length, not a terminator, bounds the word
  };
  // A new file and dictionary for each case, so a pair count of 1 shows that the call added this
  // key and no other.
  for (const Case& c : cases) {
    kestarin_test::TempDir here;
    ContextDict fresh(1, 1);
    fresh.initData(here.file("pairs.db").c_str());
    std::vector<unsigned short> a(c.first.begin(), c.first.end());
    std::vector<unsigned short> b(c.second.begin(), c.second.end());
    a.push_back(0);
    b.push_back(0);
    // Since -1 stands for the whole word here, the negative-length case has to pass another
    // negative number, -3.
    int length1 = c.firstLength == -1 ? (int)c.first.size() : c.firstLength;
    EXPECT_EQ(fresh.AddWordPair(a.data(), length1, b.data(), (int)c.second.size(), 1),
              0);
    EXPECT_EQ(pairValue(fresh, c.key), (1 << 16) + 1) << c.key;
    EXPECT_EQ(pairCount(fresh), 1) << c.key;
  }
  ContextDict fresh(1, 1);
  fresh.initData(path.c_str());
  unsigned short a[] = {'a', 0};
  unsigned short b[] = {'b', 0};
  // The second word's length is clamped in the same way: -1 counts as 0 although the buffer holds
  // 'b', which leaves the key "a;".
  fresh.AddWordPair(a, 1, b, -1, 1);
  EXPECT_EQ(pairValue(fresh, "a;"), (1 << 16) + 1);
}

// The count has only the low 16 bits of the value, so it must stop at 65535; one more would carry
// into the stamp above it.
TEST_F(ContextLearningTest, FrequencyStopsAtTheLimitAndKeepsTheRecency) {
  struct Case {
    long long stored;
    long long afterOne;
  } cases[] = {{65533, 65534}, {65534, 65535}, {65535, 65535}};
  for (const Case& c : cases) {
    kestarin_test::TempDir here;
    std::string file = here.file("limit.db");
    kestarin_test::execSql(file, kestarin_test::kCreateTable);
    // Seeding the row through SQL starts the count next to the limit without tens of thousands of
    // learn calls.
    kestarin_test::execSql(file, "INSERT INTO wordpairs (word1, word2, frequency, recency) "
                                 "VALUES ('a', 'b', " + std::to_string(c.stored) + ", 5)");
    ContextDict loaded(1, 1);
    loaded.initData(file.c_str());
    EXPECT_EQ(pairValue(loaded, "a;b"), packed(5, c.stored));

    learn(loaded, u"a", u"b", 9);
    EXPECT_EQ(pairValue(loaded, "a;b"), packed(9, c.afterOne)) << c.stored;
    learn(loaded, u"a", u"b", 12);
    // Stored 65533 goes to 65534, then 65535; stored 65534 reaches 65535 at once and stays there.
    long long afterTwo = c.afterOne == 65535 ? 65535 : c.afterOne + 1;
    EXPECT_EQ(pairValue(loaded, "a;b"), packed(12, afterTwo)) << c.stored;
    // Checks the stamp half by itself: a count that ran on to 65536 would make it 13.
    EXPECT_EQ(pairValue(loaded, "a;b") >> 16, 12);

    std::vector<Row> rows = readRows(file);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].frequency, afterTwo);
    EXPECT_EQ(rows[0].recency, 12);
  }
}

TEST_F(ContextLearningTest, LoadsStoredRowsIntoTheTree) {
  kestarin_test::execSql(path, "INSERT INTO wordpairs (word1, word2, frequency, recency) "
                               "VALUES ('a', 'b', 2, 3), ('a', 'c', 1, 4), "
                               "('\u0645\u0646', '\u0644\u0627', 6, 7)");
  // A second dictionary, because the fixture's own one was opened before these rows existed.
  ContextDict loaded(1, 1);
  EXPECT_EQ(loaded.initData(path.c_str()), 0);
  EXPECT_EQ(pairCount(loaded), 3);
  EXPECT_EQ(pairValue(loaded, "a;b"), (3 << 16) + 2);
  EXPECT_EQ(pairValue(loaded, "a;c"), (4 << 16) + 1);
  EXPECT_EQ(pairValue(loaded, "\xE3\xE4;\xE1\xC7"), (7 << 16) + 6);
  // A learned pair counts on from the loaded frequency.
  learn(loaded, u"a", u"b", 8);
  EXPECT_EQ(pairValue(loaded, "a;b"), (8 << 16) + 3);
}

TEST(ContextLoadingTest, UnreadableDatabaseGivesAnEmptyDictionaryThatStillLearns) {
  kestarin_test::TempDir dir;
  // SQLite can create a missing file but not its missing parent directories, so this open fails.
  std::string path = dir.file("missing/dir/pairs.db");
  kestarin_test::LogCapture capture;
  ContextDict dict(1, 1);
  // The failed open is logged but not returned: the result is 0, as for a readable file.
  EXPECT_EQ(dict.initData(path.c_str()), 0);
  EXPECT_EQ(pairCount(dict), 0);
  EXPECT_TRUE(capture.contains("ContextDB::readFromDB:SQLite not opened " + path));
  learn(dict, u"a", u"b", 3);
  learn(dict, u"a", u"b", 4);
  // A count of 2 shows that the second call found the first one's pair in the tree, with no file
  // behind it.
  EXPECT_EQ(pairValue(dict, "a;b"), (4 << 16) + 2);
}

TEST(ContextLoadingTest, EmptyTableGivesAnEmptyDictionaryAndLearningFillsIt) {
  kestarin_test::TempDir dir;
  std::string path = dir.file("pairs.db");
  ContextDict dict(1, 1);
  EXPECT_EQ(dict.initData(path.c_str()), 0);
  EXPECT_EQ(pairCount(dict), 0);
  EXPECT_TRUE(readRows(path).empty());
  learn(dict, u"a", u"b", 3);
  EXPECT_EQ(readRows(path).size(), 1u);
}

// Learns pairs with repeats, capitals and Arabic letters, closes the
// dictionary and finds every pair, with its count and latest stamp, in a new
// dictionary on the same file.
TEST(ContextPersistenceTest, NothingLearnedIsLostAcrossReopen) {
  kestarin_test::TempDir dir;
  std::string path = dir.file("pairs.db");
  // Each word as learned, beside the bytes expected for it in the key. "ab" and "Ab" share their
  // bytes, so their pairs must fall together in the model too.
  const std::vector<std::pair<std::u16string, std::string>> words = {
      {u"ab", "ab"},
      {u"Ab", "ab"},
      {u"abc", "abc"},
      {u"x", "x"},
      {u"\u0645\u0646", "\xE3\xE4"},
      {u"\u0644\u0627", "\xE1\xC7"},
      {u"\u0641\u064A", "\xDD\xED"},
      {u"", ""},
  };
  std::map<std::string, std::pair<int, int>> model;  // key -> (count, recency)
  {
    // The inner scope destroys this dictionary before the file is opened again below.
    ContextDict dict(2, 2);
    dict.initData(path.c_str());
    int stamp = 1;
    for (int round = 0; round < 3; round++) {
      for (size_t i = 0; i < words.size(); i++) {
        // Start and step change with the round, so some pairs repeat and others do not. In round 0
        // the first word meets indexes 0, 2, 4, 6; in round 1 it meets 1, 4, 7, so "ab;ab" is
        // counted again through "Ab".
        for (size_t j = (i * 3 + round) % words.size(); j < words.size(); j += 2 + round) {
          learn(dict, words[i].first, words[j].first, stamp);
          auto& entry = model[words[i].second + ";" + words[j].second];
          entry.first++;
          entry.second = stamp;
          // Stamps only rise, so the last one written to the model is also the latest.
          stamp += 1 + round;
        }
      }
    }
    ASSERT_EQ(pairCount(dict), (int)model.size());
  }
  ContextDict reopened(2, 2);
  reopened.initData(path.c_str());
  EXPECT_EQ(pairCount(reopened), (int)model.size());
  for (const auto& entry : model) {
    // The model keeps (count, stamp) while packed takes the stamp first, hence the swapped order.
    EXPECT_EQ(pairValue(reopened, entry.first), packed(entry.second.second, entry.second.first))
        << entry.first;
  }
  EXPECT_EQ(readRows(path).size(), model.size());
}

// A pair whose first table write fails (another connection holds the write
// lock past the busy timeout) is still counted in the tree; learning it
// again must bring it into the file with its full count.
TEST(ContextPersistenceTest, PairWhoseFirstWriteFailedReachesTheFileWhenLearnedAgain) {
  kestarin_test::TempDir dir;
  std::string path = dir.file("pairs.db");
  ContextDict dict(1, 1);
  dict.initData(path.c_str());
  // Stored before the lock is taken, so the test covers a pair that already has a row beside one
  // that has none.
  learn(dict, u"keep", u"this", 1);

  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &locker, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // Takes the write lock at once, without having to change anything, and holds it until the
  // ROLLBACK.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    kestarin_test::LogCapture capture;
    auto start = std::chrono::steady_clock::now();
    learn(dict, u"lost", u"pair", 2);
    auto waited = std::chrono::steady_clock::now() - start;
    // Shows that the write waited for the lock before giving up, rather than failing at the first
    // attempt.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_TRUE(capture.contains("ContextDB::addPairs:the file could not be locked for writing"));
  }
  EXPECT_EQ(pairValue(dict, "lost;pair"), (2 << 16) + 1);  // counted in memory
  ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(locker);

  // The tree already counts 1 for this pair but the table has no row, so the write must add one
  // holding 2, not 1.
  learn(dict, u"lost", u"pair", 3);
  learn(dict, u"keep", u"this", 4);
  EXPECT_EQ(pairValue(dict, "lost;pair"), (3 << 16) + 2);

  // Opened while the first dictionary is still alive, so the counts must have reached the file
  // when they were learned, not on closing.
  ContextDict reopened(1, 1);
  reopened.initData(path.c_str());
  EXPECT_EQ(pairValue(reopened, "lost;pair"), (3 << 16) + 2);
  EXPECT_EQ(pairValue(reopened, "keep;this"), (4 << 16) + 2);
  EXPECT_EQ(readRows(path).size(), 2u);
}

}  // namespace
