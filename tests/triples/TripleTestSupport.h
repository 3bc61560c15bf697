// SPDX-License-Identifier: Apache-2.0
// Helpers of the word-triple tests: words written as UTF-8 literals, the
// followers of a context as text, and a second reader of the table
// `wordtriples` (plain sqlite3, no library code).
#ifndef KESTARIN_TESTS_TRIPLES_TRIPLETESTSUPPORT_H
#define KESTARIN_TESTS_TRIPLES_TRIPLETESTSUPPORT_H

#include <map>
#include <string>
#include <vector>

#include "triples/WordTripleDict.h"

namespace kestarin_test {

// The UTF-16 units of UTF-8 text.
std::vector<unsigned short> units(const std::string& utf8);
// The UTF-8 text of UTF-16 units.
std::string utf8(const unsigned short* units, int count);

// dict.learn of three UTF-8 words.
bool learnTriple(kestarinconime::WordTripleDict& dict, const std::string& w1, const std::string& w2,
                 const std::string& w3, int recency);

// The followers of (w1, w2), at most maxOut, as "word:frequency:recency",
// best first; *total (when not null) gets the total followers() gave.
std::vector<std::string> followersOf(kestarinconime::WordTripleDict& dict, const std::string& w1,
                                     const std::string& w2, int maxOut = 64,
                                     long long* total = nullptr);

// A stored triple's numbers.
struct StoredNumbers {
  long long frequency;
  long long recency;
  bool operator==(const StoredNumbers& o) const {
    return frequency == o.frequency && recency == o.recency;
  }
};

// What a second reader finds in a file (opened read-write, which rolls back
// a hot journal).
struct TripleFile {
  std::string integrity;                         // PRAGMA integrity_check
  bool hasTable = false;                         // whether wordtriples exists
  std::map<std::string, StoredNumbers> triples;  // "w1|w2|w3" (UTF-8) -> numbers
  int rows = 0;
};
TripleFile readTripleFile(const std::string& path);

// Runs sql on its own connection; fails the test when it does not succeed.
void execSql(const std::string& path, const std::string& sql);
// The text of the schema of the file (every CREATE statement, ordered).
std::string schemaOf(const std::string& path);

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_TRIPLES_TRIPLETESTSUPPORT_H
