// SPDX-License-Identifier: Apache-2.0
// Helpers of the word-triple tests.
#include "TripleTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "text/Utf8.h"

namespace kestarin_test {

// The size passed on is in bytes and the result in UTF-16 units, so the two differ outside ASCII:
// a two-byte Arabic letter becomes one unit.
std::vector<unsigned short> units(const std::string& text) {
  std::vector<unsigned short> out;
  kestarinconime::utf8ToUtf16(text.data(), text.size(), &out);
  return out;
}

std::string utf8(const unsigned short* u, int count) {
  std::string out;
  kestarinconime::utf16ToUtf8(u, count, &out);
  return out;
}

bool learnTriple(kestarinconime::WordTripleDict& dict, const std::string& w1, const std::string& w2,
                 const std::string& w3, int recency) {
  std::vector<unsigned short> a = units(w1), b = units(w2), c = units(w3);
  return dict.learn(a.data(), (int)a.size(), b.data(), (int)b.size(), c.data(), (int)c.size(),
                    recency);
}

std::vector<std::string> followersOf(kestarinconime::WordTripleDict& dict, const std::string& w1,
                                     const std::string& w2, int maxOut, long long* total) {
  std::vector<unsigned short> a = units(w1), b = units(w2);
  // At least one slot, so that out.data() is a real pointer even for maxOut 0; followers() still
  // gets the maxOut asked for.
  std::vector<kestarinconime::TripleFollower> out(maxOut > 0 ? maxOut : 1);
  // No sum of frequencies is negative, so a -1 reaching the caller shows that followers() left the
  // total unset.
  long long sum = -1;
  int n =
      dict.followers(a.data(), (int)a.size(), b.data(), (int)b.size(), out.data(), maxOut, &sum);
  if (total != nullptr) *total = sum;
  std::vector<std::string> lines;
  for (int i = 0; i < n; i++) {
    const kestarinconime::TripleFollower& f = out[i];
    // Reads the unit just past the word, so the buffer in TripleFollower must have room for length
    // + 1 units.
    EXPECT_EQ(f.word[f.length], 0) << "follower " << i << " is not zero-terminated";
    lines.push_back(utf8(f.word, f.length) + ":" + std::to_string(f.frequency) + ":" +
                    std::to_string(f.recency));
  }
  return lines;
}

TripleFile readTripleFile(const std::string& path) {
  TripleFile file;
  sqlite3* db = nullptr;
  // Read-write, so that a hot journal a killed writer left is rolled back.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when the open fails, and it has to be closed too;
    // closing null does nothing.
    sqlite3_close(db);
    file.integrity = "cannot open";
    return file;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    file.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  // Preparing fails when the table or one of these columns is missing, which leaves hasTable false
  // and the map empty.
  if (sqlite3_prepare_v2(db, "SELECT word1, word2, word3, frequency, recency FROM wordtriples", -1,
                         &st, nullptr) == SQLITE_OK) {
    file.hasTable = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string key;
      for (int c = 0; c < 3; c++) {
        // A NULL word reads as an empty one here, so ('', 'a', 'b') and (NULL, 'a', 'b') both get
        // the key "|a|b".
        const unsigned char* t = sqlite3_column_text(st, c);
        key +=
            std::string(t != nullptr ? reinterpret_cast<const char*>(t) : "") + (c < 2 ? "|" : "");
      }
      // A repeated key overwrites the earlier numbers while rows still counts it, so rows can
      // exceed triples.size().
      file.triples[key] = StoredNumbers{sqlite3_column_int64(st, 3), sqlite3_column_int64(st, 4)};
      file.rows++;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return file;
}

void execSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // Unlike the readers here, this open creates a missing file, which lets a test build a database
  // from nothing.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // Copied before the free, and the connection is closed before the assertion, which returns from
  // the function on failure and would otherwise leave it open.
  std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
}

std::string schemaOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // Indexes SQLite makes itself, as for a PRIMARY KEY, have NULL sql and are left out; the order
    // by name makes two results comparable as text.
    if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name",
                           -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out += "\n";
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

}  // namespace kestarin_test
