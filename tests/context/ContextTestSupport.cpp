// SPDX-License-Identifier: Apache-2.0
// Helpers of the context dictionary tests.
#include "ContextTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

namespace kestarin_test {

// Drives a ContextDict with UTF-16 strings and checks its pairs in the two places they live: the
// tree in memory and the wordpairs table on disk. Pairs go in through learn, or through execSql
// straight into the file before a dictionary loads it. pairValue reads the tree, while readRows
// and table open a connection of their own and so see only committed rows. A test can therefore
// tell a pair held in memory from one already written.
const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS wordpairs (_id INTEGER PRIMARY KEY NOT NULL, word1 TEXT NOT "
    "NULL, word2 TEXT NOT NULL, frequency INTEGER NOT NULL, recency INTEGER NOT NULL)";

// The added zero is not counted in the lengths passed. A return of 0 does not prove the pair is in
// the file: tests also call this while another connection holds the write lock.
void learn(kestarinconime::ContextDict& dict, const std::u16string& first,
           const std::u16string& second, int recency) {
  std::vector<unsigned short> a(first.begin(), first.end());
  std::vector<unsigned short> b(second.begin(), second.end());
  a.push_back(0);
  b.push_back(0);
  EXPECT_EQ(dict.AddWordPair(a.data(), (int)first.size(), b.data(), (int)second.size(),
                             recency),
            0);
}

// Gives -2 for a missing key; a found value compares directly with what packed returns.
long long pairValue(kestarinconime::ContextDict& dict, const std::string& key) {
  TernarySearchTree<int>& tree = dict.pairTree();
  int index = tree.search((const unsigned char*)key.c_str());
  if (index == -1) return -2;
  return tree.items[index]->value;
}

int pairCount(kestarinconime::ContextDict& dict) {
  return dict.pairTree().itemCount;
}

std::vector<std::vector<int>> typed(const std::u16string& word) {
  std::vector<std::vector<int>> positions;
  for (char16_t c : word) positions.push_back({(int)c});
  return positions;
}

// Runs one search on buffers that each end in a guard element, so a write past the agreed sizes
// fails the test.
Answer ask(kestarinconime::ContextDict& dict, const Query& query) {
  int alternatives = query.maxAlternatives;
  if (alternatives == 0) {
    for (const auto& p : query.positions) alternatives = std::max(alternatives, (int)p.size());
  }
  std::vector<int> codes;
  // Each position is cut or padded with -1 to the same width: {a}, {b, c} with 2 alternatives
  // becomes a, -1, b, c.
  for (const auto& p : query.positions) {
    for (int a = 0; a < alternatives; a++) codes.push_back(a < (int)p.size() ? p[a] : -1);
  }
  codes.push_back(0x7777);  // never read: a guard against reading past the codes
  std::vector<unsigned short> previous(query.previous.begin(), query.previous.end());
  previous.push_back(0);
  // Only the buffer sizes are clamped; the search still gets the query's own maxWords and
  // maxWordLength is clamped for both.
  int slots = std::max(query.maxWords, 0);
  int width = std::max(query.maxWordLength, 0);
  std::vector<unsigned short> words((size_t)slots * width + 1, 0x5555);
  std::vector<int> scores((size_t)slots + 1, 0x5555);

  Answer answer;
  answer.result = dict.getSuggestions(previous.data(), (int)query.previous.size(),
                                      codes.data(), (int)query.positions.size(),
                                      query.capitalise, words.data(), scores.data(), width,
                                      query.maxWords, alternatives, query.recency);
  EXPECT_EQ(codes.back(), 0x7777);
  EXPECT_EQ(words.back(), 0x5555);
  EXPECT_EQ(scores.back(), 0x5555);
  codes.pop_back();
  answer.codesAfter = codes;
  int count = std::max(answer.result, 0);
  for (int k = 0; k < count && k < slots; k++) {
    const unsigned short* slot = words.data() + (size_t)k * width;
    std::u16string word;
    // A word that fills its slot has no terminator, so the width ends it too.
    for (int i = 0; i < width && slot[i] != 0; i++) word.push_back((char16_t)slot[i]);
    answer.suggestions.push_back({word, scores[k]});
  }
  if (answer.result >= 0) {
    // The buffers started as 0x5555, so a slot the search left untouched shows up here as
    // non-zero.
    for (int k = count; k < slots; k++) {
      if (scores[k] != 0) answer.restIsZero = false;
      for (int i = 0; i < width; i++) {
        if (words[(size_t)k * width + i] != 0) answer.restIsZero = false;
      }
    }
  }
  return answer;
}

std::vector<Row> readRows(const std::string& path) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path;
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT word1, word2, frequency, recency FROM wordpairs ORDER BY _id",
                         -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    Row row;
    // The text must be fetched before its byte count, since the fetch may convert it to UTF-16.
    const char16_t* w1 = (const char16_t*)sqlite3_column_text16(stmt, 0);
    row.word1 = std::u16string(w1, sqlite3_column_bytes16(stmt, 0) / 2);
    const char16_t* w2 = (const char16_t*)sqlite3_column_text16(stmt, 1);
    row.word2 = std::u16string(w2, sqlite3_column_bytes16(stmt, 1) / 2);
    row.frequency = sqlite3_column_int64(stmt, 2);
    row.recency = sqlite3_column_int64(stmt, 3);
    rows.push_back(row);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

void execSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr),
            SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

std::string show(const std::u16string& word) {
  std::string out;
  for (char16_t c : word) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back((char)c);
    } else {
      char buffer[12];
      snprintf(buffer, sizeof buffer, "\\u%04X", (unsigned)c);
      out += buffer;
    }
  }
  return out;
}

// Recency sits above the low 16 bits: packed(3, 3) is 3 * 65536 + 3 = 196611. The cast to int
// matches the tree's value type, so a recency of 32768 or more comes out negative.
long long packed(long long recency, long long frequency) {
  return (int)(((unsigned)recency << 16) + (unsigned)frequency);
}

// Frequency comes before recency here, the reverse of packed's arguments. Each UTF-16 unit is
// narrowed to a char, so only ASCII words read back unchanged.
std::vector<std::string> table(const std::string& path) {
  std::vector<std::string> out;
  for (const Row& r : readRows(path)) {
    out.push_back(std::string(r.word1.begin(), r.word1.end()) + "|" +
                  std::string(r.word2.begin(), r.word2.end()) + "|" +
                  std::to_string(r.frequency) + "|" + std::to_string(r.recency));
  }
  return out;
}

}  // namespace kestarin_test
