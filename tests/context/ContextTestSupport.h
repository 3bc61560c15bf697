// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the context dictionary tests: learning pairs given as
// UTF-16 literals, running a search and reading its result back, reading
// or writing the word-pair table with plain sqlite3 calls, and holding the
// file with a second connection.
#ifndef KESTARIN_TESTS_CONTEXT_CONTEXTTESTSUPPORT_H
#define KESTARIN_TESTS_CONTEXT_CONTEXTTESTSUPPORT_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "context/ContextDict.h"
#include "support/TempDir.h"

namespace kestarin_test {

// Learns (first, second) with the stamp.
void learn(kestarinconime::ContextDict& dict, const std::u16string& first,
           const std::u16string& second, int recency);

// The word-pair value stored in the tree for the key bytes, or -2 when the
// tree has no item for the key.
long long pairValue(kestarinconime::ContextDict& dict, const std::string& key);

// Number of distinct keys in the tree.
int pairCount(kestarinconime::ContextDict& dict);

// One search request; the positions are the typed codes, each with its
// alternatives. Shorter positions are padded with -1 up to maxAlternatives
// (0 means the longest position).
struct Query {
  std::u16string previous;
  std::vector<std::vector<int>> positions;
  int maxWords = 8;
  int maxWordLength = 16;
  int maxAlternatives = 0;
  int recency = 100;
  bool capitalise = false;
};

struct Suggestion {
  std::u16string word;
  int score;
  bool operator==(const Suggestion& o) const { return word == o.word && score == o.score; }
};

struct Answer {
  int result = 0;
  std::vector<Suggestion> suggestions;
  // Every slot and score from the result on is zero.
  bool restIsZero = true;
  // The typed codes after the call (left converted by the search).
  std::vector<int> codesAfter;
};

Answer ask(kestarinconime::ContextDict& dict, const Query& query);

// Typed positions of one code each for the letters of word.
std::vector<std::vector<int>> typed(const std::u16string& word);

// A row of the word-pair table read with plain sqlite3 calls; the words are
// the stored UTF-16 text.
struct Row {
  std::u16string word1;
  std::u16string word2;
  long long frequency;
  long long recency;
};
std::vector<Row> readRows(const std::string& path);
// The table as the library creates it.
extern const char kCreateTable[];
// Runs sql on the file (fails the test on error).
void execSql(const std::string& path, const std::string& sql);

// The word-pair value of recency and frequency as the tree holds it.
long long packed(long long recency, long long frequency);

// The table as "word1|word2|frequency|recency" lines, in row order.
std::vector<std::string> table(const std::string& path);

// A fixture whose tests may hold the file at path with a second connection
// (locker, opened and begun by the test) until release; the connection is
// closed after the test in any case.
class SecondConnectionTest : public ::testing::Test {
 protected:
  // Rolls back the locker's transaction and closes it.
  void release() {
    ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(locker);
    locker = nullptr;
  }
  void TearDown() override { sqlite3_close(locker); }

  TempDir dir;
  std::string path;
  sqlite3* locker = nullptr;
};

// Readable form of a UTF-16 word in failure messages.
std::string show(const std::u16string& word);

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_CONTEXT_CONTEXTTESTSUPPORT_H
