// SPDX-License-Identifier: Apache-2.0
// Database checks, recency stamps and the next-word search of the context
// commands.
#include "ContextSupport.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <stdint.h>
#include <time.h>
#include <unistd.h>

#include <sqlite3.h>

#include "Commands.h"
#include "TypedInput.h"
#include "context/ContextDict.h"
#include "text/UnicodeHelper.h"

namespace kestarin_tool {

namespace {

const int kSlotWidth = 48;
// 2025-01-01T00:00:00Z, in seconds since 1970. Stamps are computed in 64
// bits; a 32-bit build uses a 64-bit time_t (_TIME_BITS=64, set by the
// build), so they go on past January 2038.
const int64_t kStampEpoch = 1735689600;

// The count suggestions of a search, out of its arrays.
std::vector<ContextSuggestion> collectSuggestions(const std::vector<unsigned short>& outWords,
                                                  const std::vector<int>& scores, int count) {
  std::vector<ContextSuggestion> out;
  for (int k = 0; k < count; k++) {
    const unsigned short* slot = &outWords[(size_t)k * kSlotWidth];
    int length = 0;
    while (length < kSlotWidth && slot[length] != 0) length++;
    out.push_back(ContextSuggestion{std::vector<unsigned short>(slot, slot + length), scores[k]});
  }
  return out;
}

}  // namespace

// Opens the file with SQLite the way the dictionary will use it and reads
// the schema, which fails for a file that is no database.
bool checkContextDatabase(const std::string& path, bool create, std::string* error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT || !create) {
      *error = "cannot open database " + path + ": " + strerror(errno);
      return false;
    }
  } else if (S_ISDIR(info.st_mode)) {
    *error = "cannot open database " + path + ": it is a directory";
    return false;
  }
  int flags = create ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    *error = "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return false;
  }
  // Reading the schema is what tells a database from another file.
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(
      db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'wordpairs'", -1,
      &statement, nullptr);
  int tables = 0;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      tables = sqlite3_column_int(statement, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  bool ok = true;
  if (rc == SQLITE_NOTADB) {
    *error = path + " is not a database";
    ok = false;
  } else if (rc != SQLITE_OK) {
    *error = "cannot open database " + path + ": " + sqlite3_errmsg(db);
    ok = false;
  } else if (create && sqlite3_db_readonly(db, "main") == 1) {
    *error = path + " is read-only";
    ok = false;
  } else if (!create && tables == 0) {
    *error = path + " holds no learned word pairs (no wordpairs table)";
    ok = false;
  }
  sqlite3_close(db);
  // A database that the check itself created stays: the dictionary fills it.
  return ok;
}

int todayStamp() {
  int64_t now = static_cast<int64_t>(time(nullptr));
  return now > kStampEpoch ? static_cast<int>((now - kStampEpoch) / 86400) : 0;
}

int parseRecencyOption(int argc, char** argv, int* i, int* recency, std::string* problem) {
  if (strcmp(argv[*i], "--recency") != 0) return 0;
  if (*i + 1 >= argc) {
    *problem = "--recency needs a value";
    return -1;
  }
  if (!parseInt(argv[++*i], recency) || *recency < 0 || *recency > 32767) {
    *problem = "--recency must lie between 0 and 32767";
    return -1;
  }
  return 1;
}

std::vector<ContextSuggestion> contextSuggestions(kestarinconime::ContextDict* dictionary,
                                                  const std::vector<unsigned short>& previous,
                                                  const std::vector<std::vector<int>>& alternatives,
                                                  int maxWords, int recency) {
  std::vector<std::vector<int>> positions = alternatives;
  if (positions.empty() && !previous.empty()) {
    // Nothing typed after a word: the dictionary's next-word search.
    std::vector<unsigned short> prev = previous;
    std::vector<unsigned short> outWords((size_t)maxWords * kSlotWidth);
    std::vector<int> scores(maxWords);
    int none = 0;
    int count = dictionary->getSuggestions(prev.data(), (int)prev.size(), &none, 0, false,
                                           outWords.data(), scores.data(), kSlotWidth, maxWords,
                                           1, recency);
    return collectSuggestions(outWords, scores, count);
  }
  if (positions.empty()) {
    // Nothing typed and no previous word: the first words of the pairs.
    // The search needs a typed position then; its patterns are one
    // alternative of the last position each. One position whose
    // alternatives are every letter a word can begin with asks for all first
    // words. Its first code, the "key pressed", is 0x01, which no word
    // begins with: its pattern finds nothing and no candidate earns the
    // typed-letter factor, so the letters rank alike.
    std::vector<int> every(1, 0x01);
    for (int c = 0x0621; c <= 0x063A; c++) every.push_back(c);
    for (int c = 0x0640; c <= 0x064A; c++) every.push_back(c);
    for (int c = 'a'; c <= 'z'; c++) every.push_back(c);
    positions.push_back(every);
  }
  std::vector<int> codes;
  int maxAlternatives;
  // The context search ends a position's list at the first 65535 (-1).
  flattenCodes(positions, -1, &codes, &maxAlternatives);
  std::vector<unsigned short> prev = previous;
  std::vector<unsigned short> outWords((size_t)maxWords * kSlotWidth);
  std::vector<int> scores(maxWords);
  int count = dictionary->getSuggestions(prev.empty() ? nullptr : prev.data(), (int)prev.size(),
                                         codes.data(), (int)positions.size(), false,
                                         outWords.data(), scores.data(), kSlotWidth, maxWords,
                                         maxAlternatives, recency);
  return collectSuggestions(outWords, scores, count);
}

bool storableInContext(const std::vector<unsigned short>& word) {
  kestarinconime::UnicodeHelper helper;
  for (unsigned short unit : word) {
    bool arabic = helper.UnicodeToAnsi1256(unit) != unit;
    if (!arabic && unit >= 0x80) return false;
  }
  return true;
}

}  // namespace kestarin_tool
