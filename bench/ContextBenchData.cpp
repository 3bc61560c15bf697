// SPDX-License-Identifier: Apache-2.0
// The shared data and floors of the context benchmarks.
#include "ContextBenchData.h"

#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <unordered_set>

namespace kestarin_bench {

namespace {

// Each sequence of one to three bytes becomes one UTF-16 unit: the lead byte gives the top bits
// and each following byte adds six. For D8 A7, 0xD8 >> 5 is 6, so cp starts at 0x18 and (0x18 <<
// 6) | 0x27 gives U+0627. A sequence cut off by the end of the text keeps the bits read so far.
std::u16string utf16Of(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = text[i];
    unsigned cp = b;
    int n = 1;
    if ((b >> 5) == 6) { cp = b & 0x1F; n = 2; }
    else if ((b >> 4) == 14) { cp = b & 0x0F; n = 3; }
    for (int k = 1; k < n && i + k < text.size(); k++) cp = (cp << 6) | (text[i + k] & 0x3F);
    out.push_back((char16_t)cp);
    i += n;
  }
  return out;
}

// Accepts SQLITE_ROW and SQLITE_DONE as well, because sqlite3_step reports success with them
// rather than with SQLITE_OK.
void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    abort();
  }
}

const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS wordpairs (_id INTEGER PRIMARY KEY NOT NULL, word1 TEXT NOT "
    "NULL, word2 TEXT NOT NULL, frequency INTEGER NOT NULL, recency INTEGER NOT NULL)";

}  // namespace

// Built on the first call and kept until the program ends, so references to it and to its strings
// stay valid. Pair holds indexes into this list, so its order is part of the data.
const std::vector<Word>& vocabulary() {
  static std::vector<Word> words = [] {
    std::vector<Word> list;
    std::ifstream in(std::string(KESTARIN_SOURCE_DIR) + "/data/ar/words.tsv");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      // A line without a tab is taken whole, since find then returns npos.
      std::string word = line.substr(0, line.find('\t'));
      list.push_back({word, utf16Of(word)});
    }
    if (list.empty()) {
      fprintf(stderr, "data/ar/words.tsv not found\n");
      abort();
    }
    return list;
  }();
  return words;
}

// n only decides when the drawing stops, which is why a smaller set is a prefix of a larger one.
// It must stay well below the square of the vocabulary size, or the loop runs out of new pairs and
// does not end.
std::vector<Pair> makePairs(int n) {
  const int v = (int)vocabulary().size();
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::unordered_set<long long> seen;
  std::vector<Pair> pairs;
  pairs.reserve(n);
  while ((int)pairs.size() < n) {
    // Cubing pulls the draws toward index 0: a draw of 0.5 becomes 0.125, so about half of the
    // first words come from the first eighth of the list.
    int first = (int)(v * std::pow(unit(random), 3.0));
    int second = (int)(unit(random) * v);
    // second is below v, so each pair has its own key: with v = 1000, (2, 5) gives 2005. A
    // repeated pair is dropped before its frequency and recency are drawn.
    if (!seen.insert((long long)first * v + second).second) continue;
    // Frequency falls in 1 to 20 and recency in 0 to 29999. Braces evaluate left to right, which
    // fixes the order of the two draws.
    pairs.push_back({first, second, 1 + (int)(unit(random) * 20), (int)(unit(random) * 30000)});
  }
  return pairs;
}

std::string benchDir() {
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp ? tmp : "/tmp") + "/kestarin-context-bench";
  mkdir(dir.c_str(), 0700);
  return dir;
}

std::string pairsFile(int n) {
  // The name carries a fingerprint of the word list, so a changed list makes
  // new files instead of reusing stale ones.
  unsigned long long fingerprint = 1469598103934665603ull;
  for (const Word& w : vocabulary()) {
    for (unsigned char c : w.utf8) fingerprint = (fingerprint ^ c) * 1099511628211ull;
    // The newline marks where a word ends; without it "ab", "c" and "a", "bc" would feed in the
    // same bytes.
    fingerprint = (fingerprint ^ '\n') * 1099511628211ull;
  }
  char tag[17];
  snprintf(tag, sizeof tag, "%016llx", fingerprint);
  std::string path = benchDir() + "/pairs-" + std::to_string(n) + "-" + tag + ".db";
  struct stat st;
  // A file under the final name is complete, because the rename below is the last step of building
  // it.
  if (stat(path.c_str(), &st) == 0) return path;
  std::string partial = path + ".part";
  // An interrupted run can leave a partial file, whose table and rows would otherwise be added to.
  remove(partial.c_str());
  sqlite3* db = nullptr;
  check(sqlite3_open(partial.c_str(), &db), db, "open");
  check(sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr), db, "create");
  // One transaction spans all the inserts and the indexed copy; without it each insert would be a
  // commit of its own.
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO wordpairs (word1, word2, frequency, recency) "
                               "VALUES (?, ?, ?, ?)", -1, &insert, nullptr), db, "prepare");
  const std::vector<Word>& words = vocabulary();
  for (const Pair& p : makePairs(n)) {
    // SQLITE_STATIC makes SQLite use the string in place, which works because the vocabulary
    // outlives the statement.
    sqlite3_bind_text(insert, 1, words[p.first].utf8.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, words[p.second].utf8.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, p.frequency);
    sqlite3_bind_int(insert, 4, p.recency);
    check(sqlite3_step(insert), db, "insert");
    // A stepped statement must be reset before it accepts new bindings for the next pair.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  // The index is created after the copy is filled, so it is built in one pass instead of being
  // updated row by row.
  check(sqlite3_exec(db, "CREATE TABLE wordpairs_indexed AS SELECT * FROM wordpairs; "
                         "CREATE INDEX wordpairs_indexed_words ON wordpairs_indexed(word1, word2); "
                         "COMMIT", nullptr, nullptr, nullptr), db, "index");
  sqlite3_close(db);
  rename(partial.c_str(), path.c_str());
  return path;
}

std::string copyOf(const std::string& source, const std::string& name) {
  std::string target = benchDir() + "/" + name;
  std::ifstream in(source, std::ios::binary);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  return target;
}

// Counts back from the end of the list and starts over after 5000: i = 0 and i = 5000 both take
// the last word. The list needs at least 5000 words.
std::u16string newFirstWord(int i) {
  const std::vector<Word>& words = vocabulary();
  return words[words.size() - 1 - (size_t)(i % 5000)].utf16 + u"\u0627";
}

// Moves on one word each time newFirstWord starts over: i = 0 to 4999 take the second-last word, i
// = 5000 the third-last. The two indexes together therefore repeat only after 25 million values of
// i.
std::u16string newSecondWord(int i) {
  const std::vector<Word>& words = vocabulary();
  return words[words.size() - 1 - (size_t)((i / 5000 + 1) % 5000)].utf16;
}

const Question& question() {
  static Question q = [] {
    const std::vector<Word>& words = vocabulary();
    std::map<int, std::vector<int>> followers;
    for (const Pair& p : makePairs(100000)) followers[p.first].push_back(p.second);
    int best = -1;
    size_t bestDistance = (size_t)-1;
    for (const auto& f : followers) {
      // The sizes are unsigned, so the smaller is taken from the larger to avoid wrapping. The
      // strict comparison below keeps the lowest word index on a tie.
      size_t d = f.second.size() > 200 ? f.second.size() - 200 : 200 - f.second.size();
      if (d < bestDistance) { bestDistance = d; best = f.first; }
    }
    std::map<char16_t, int> firstLetters;
    for (int s : followers[best]) firstLetters[words[s].utf16[0]]++;
    std::vector<std::pair<int, char16_t>> ranked;
    // Negated counts make the ascending sort put the most frequent letter first: -12 comes before
    // -7. Equal counts are ordered by letter.
    for (const auto& l : firstLetters) ranked.push_back({-l.second, l.first});
    std::sort(ranked.begin(), ranked.end());
    Question result;
    result.previous = words[best].utf16;
    for (const auto& r : ranked) result.letters.push_back(r.second);
    return result;
  }();
  return q;
}

long long sqliteReadAll(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM wordpairs", -1, &select, nullptr);
  long long sum = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    // Column 0 is _id, so the words are columns 1 and 2. Asking for the text first does the
    // conversion to UTF-16, and the byte count then refers to that form.
    const void* first = sqlite3_column_text16(select, 1);
    sum += sqlite3_column_bytes16(select, 1) + (first != nullptr);
    const void* second = sqlite3_column_text16(select, 2);
    sum += sqlite3_column_bytes16(select, 2) + (second != nullptr);
    sum += sqlite3_column_int(select, 3) + sqlite3_column_int(select, 4);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return sum;
}

void sqliteInsertPair(const std::string& path, const std::u16string& first,
                      const std::u16string& second, int recency) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO wordpairs (word1, word2, frequency, recency) "
                         "VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
  // The length is in bytes, two for each UTF-16 unit.
  sqlite3_bind_text16(insert, 1, first.data(), (int)(first.size() * 2), SQLITE_TRANSIENT);
  sqlite3_bind_text16(insert, 2, second.data(), (int)(second.size() * 2), SQLITE_TRANSIENT);
  sqlite3_bind_int(insert, 3, 1);
  sqlite3_bind_int(insert, 4, recency);
  sqlite3_step(insert);
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

SqlitePrefixQuery::SqlitePrefixQuery(const std::string& path) : m_db(nullptr), m_select(nullptr) {
  sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
  check(sqlite3_prepare_v2(m_db, "SELECT word2, frequency, recency FROM wordpairs_indexed "
                                "WHERE word1 = ?1 AND word2 >= ?2 AND word2 < ?3",
                           -1, &m_select, nullptr), m_db, "prepare");
}

SqlitePrefixQuery::~SqlitePrefixQuery() {
  // The statement goes first, since sqlite3_close refuses to close a connection that still has
  // one.
  sqlite3_finalize(m_select);
  sqlite3_close(m_db);
}

// alternatives must not exceed the number of letters in q.
long long SqlitePrefixQuery::run(const Question& q, int alternatives) {
  long long found = 0;
  for (int a = 0; a < alternatives; a++) {
    char16_t low[1] = {q.letters[a]};
    // The next code unit is the excluded upper bound: for U+0627 the range runs up to but not
    // including U+0628, which covers every word2 starting with U+0627.
    char16_t high[1] = {(char16_t)(q.letters[a] + 1)};
    sqlite3_bind_text16(m_select, 1, q.previous.data(), (int)(q.previous.size() * 2),
                        SQLITE_STATIC);
    sqlite3_bind_text16(m_select, 2, low, 2, SQLITE_STATIC);
    sqlite3_bind_text16(m_select, 3, high, 2, SQLITE_STATIC);
    while (sqlite3_step(m_select) == SQLITE_ROW) {
      const void* word = sqlite3_column_text16(m_select, 0);
      found += sqlite3_column_int(m_select, 1) > 0 && word != nullptr;
      // Adds nothing for the recencies makePairs draws, but makes the query read that column too;
      // the line above counts the row.
      found += sqlite3_column_int(m_select, 2) < 0;
    }
    sqlite3_reset(m_select);
  }
  return found;
}

}  // namespace kestarin_bench
