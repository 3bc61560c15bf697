// SPDX-License-Identifier: Apache-2.0
// ContextBenchData: the data and the plain-sqlite3 floors that the context
// benchmarks share (bench/ContextDictBench.cpp and bench/compare).
//
// The pairs are drawn from data/ar/words.tsv: first words skewed toward the
// head of the list, second words uniform, every pair distinct, the same on
// every run (the first n pairs of a larger draw are the pairs of a smaller
// one). The database files are made once under
// $TMPDIR/kestarin-context-bench and reused; their names carry a fingerprint
// of the word list.
#ifndef KESTARIN_BENCH_CONTEXTBENCHDATA_H
#define KESTARIN_BENCH_CONTEXTBENCHDATA_H

#include <sqlite3.h>

#include <string>
#include <vector>

namespace kestarin_bench {

struct Word {
  std::string utf8;
  std::u16string utf16;
};

// The words of data/ar/words.tsv in file order. Aborts when the list is missing.
const std::vector<Word>& vocabulary();

// A pair of vocabulary indexes with its stored numbers.
struct Pair {
  int first, second, frequency, recency;
};

// n distinct pairs, the same on every run.
std::vector<Pair> makePairs(int n);

// The directory of the database files.
std::string benchDir();

// The table of n pairs as the library stores it, plus a copy of it
// (wordpairs_indexed) with an index on (word1, word2) for the floor of the
// search. Made once; returns its path.
std::string pairsFile(int n);

// A private copy of a pairs file, for the benchmarks that write; returns its path.
std::string copyOf(const std::string& source, const std::string& name);

// A word that no stored pair holds, for learning new pairs: the i-th of the
// last words of the list with an alef appended.
std::u16string newFirstWord(int i);
// A second word for new pair i.
std::u16string newSecondWord(int i);

// The question of the search benchmarks: a stored first word with about 200
// followers among the first 10^5 pairs, and the first letters of its
// followers, most frequent first, as the typed alternatives.
struct Question {
  std::u16string previous;
  std::vector<char16_t> letters;
};
const Question& question();

// The floor of loading: reads every row of the table at path (both words as
// UTF-16 and both numbers) with one prepared SELECT. Returns a sum of what
// it read, so that the reads cannot be left out.
long long sqliteReadAll(const std::string& path);

// The floor of learning: one open, BEGIN, INSERT of the pair with frequency
// 1, COMMIT and close.
void sqliteInsertPair(const std::string& path, const std::u16string& first,
                      const std::u16string& second, int recency);

// The floor of the search: for each of the first `alternatives` letters of
// q, one indexed query for the rows whose word1 is q.previous and whose
// word2 begins with the letter, reading each row. Holds one connection and
// one prepared statement.
class SqlitePrefixQuery {
 public:
  explicit SqlitePrefixQuery(const std::string& path);
  ~SqlitePrefixQuery();
  SqlitePrefixQuery(const SqlitePrefixQuery&) = delete;
  SqlitePrefixQuery& operator=(const SqlitePrefixQuery&) = delete;
  // Runs the queries and returns the number of rows read.
  long long run(const Question& q, int alternatives);

 private:
  sqlite3* m_db;
  sqlite3_stmt* m_select;
};

}  // namespace kestarin_bench

#endif  // KESTARIN_BENCH_CONTEXTBENCHDATA_H
