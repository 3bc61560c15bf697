// SPDX-License-Identifier: Apache-2.0
// Reading and writing the word-triple table. SQL is built only from the
// fixed texts below; every word and number reaches SQLite as a bound
// parameter.
#include "triples/WordTripleTable.h"

#include <sys/stat.h>

#include <chrono>

#include "platform/Log.h"
#include "storage/SQLResult.h"
#include "storage/SQLiteDatabase.h"
#include "storage/SQLiteStatement.h"

namespace kestarinconime {

namespace {

// The triple is the key, so a triple written again replaces its row and the
// table never holds a triple twice. Without a row id the rows are stored in
// key order, in one b-tree (no second one for the key), and read back in
// that order, which the load relies on only for speed.
const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS wordtriples (word1 TEXT NOT NULL, word2 TEXT NOT NULL, "
    "word3 TEXT NOT NULL, frequency INTEGER NOT NULL, recency INTEGER NOT NULL, "
    "PRIMARY KEY (word1, word2, word3)) WITHOUT ROWID";
// SQLite's names ignore ASCII case, so a table another writer named
// "WordTriples" is this table.
const char kTableExists[] =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'wordtriples' COLLATE NOCASE";
const char kCountRows[] = "SELECT count(*) FROM wordtriples";
const char kSelectAll[] = "SELECT word1, word2, word3, frequency, recency FROM wordtriples";
const char kReplaceTriple[] =
    "INSERT OR REPLACE INTO wordtriples (word1, word2, word3, frequency, recency) "
    "VALUES (?, ?, ?, ?, ?)";
// IMMEDIATE takes the write lock at the start, so a file another connection
// is writing is met before any row is bound.
const char kBegin[] = "BEGIN IMMEDIATE";
const char kCommit[] = "COMMIT";
const char kRollback[] = "ROLLBACK";

// Column positions of kSelectAll: the three words, then the numbers.
const int kColumnWord1 = 0;
const int kColumnFrequency = 3;
const int kColumnRecency = 4;
// Parameter positions of kReplaceTriple: the three words, then the numbers.
const int kParameterWord1 = 1;
const int kParameterFrequency = 4;
const int kParameterRecency = 5;

// The time left of one budget of milliseconds from its construction on.
class BusyBudget {
 public:
  explicit BusyBudget(int milliseconds) : end(now() + (milliseconds > 0 ? milliseconds : 0)) {}
  // Milliseconds left, 0 once spent.
  int left() const {
    long long rest = end - now();
    return rest > 0 ? static_cast<int>(rest) : 0;
  }
  // Gives database's next waits what is left; SQLite's timeout 0 means no
  // waiting at all.
  void apply(SQLiteDatabase& database) const { database.setBusyTimeout(left()); }

 private:
  static long long now() {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
  }
  long long end;
};

}  // namespace

bool WordTripleTable::setDatabasePath(const myString& path) {
  m_databasePath = path;
  if (m_databasePath.length() == path.length()) return true;
  m_databasePath.freeBuffer();
  logError("WordTripleTable::setDatabasePath:Failed allocating the path");
  return false;
}

void WordTripleTable::rememberFile() {
  struct stat st;
  m_fileKnown = m_databasePath.length() > 0 && stat(m_databasePath.c_str(), &st) == 0;
  m_fileDevice = m_fileKnown ? static_cast<unsigned long long>(st.st_dev) : 0;
  m_fileInode = m_fileKnown ? static_cast<unsigned long long>(st.st_ino) : 0;
}

bool WordTripleTable::fileChanged() const {
  if (!m_fileKnown) return false;
  struct stat st;
  if (stat(m_databasePath.c_str(), &st) != 0) return true;
  return static_cast<unsigned long long>(st.st_dev) != m_fileDevice ||
         static_cast<unsigned long long>(st.st_ino) != m_fileInode;
}

// Steps: open, ask whether the table is there, then one row after another to
// the sink. Each statement is destroyed before the database object closes
// the connection.
bool WordTripleTable::read(RowSink& sink, int busyBudgetMs) {
  BusyBudget budget(busyBudgetMs);
  SQLiteDatabase database;
  if (m_databasePath.length() == 0 || !database.open(m_databasePath)) {
    logError("WordTripleTable::read:SQLite not opened %s", m_databasePath.c_str());
    return false;
  }
  budget.apply(database);
  {
    SQLiteStatement exists(database, myString(kTableExists));
    if (exists.prepare() != SQLResultOk) {
      logError("WordTripleTable::read:the file's tables could not be listed");
      return false;
    }
    const int found = exists.step();
    if (found == SQLResultDone) return true;  // a file of the pairs only
    if (found != SQLResultRow) {
      logError("WordTripleTable::read:the file's tables could not be listed");
      return false;
    }
  }
  budget.apply(database);
  {
    // A count that fails only costs the room made in advance; the read
    // below meets the same failure and reports it.
    SQLiteStatement count(database, myString(kCountRows));
    if (count.prepare() == SQLResultOk && count.step() == SQLResultRow) {
      sink.expect(count.getColumnInt64(0));
    }
  }
  budget.apply(database);
  SQLiteStatement statement(database, myString(kSelectAll));
  if (statement.prepare() != SQLResultOk) {
    logError("WordTripleTable::read:statement.prepare:failed");
    return false;
  }
  unsigned short units[3][kMaxPairWordLength];
  int result;
  long long rowNumber = 0;
  while ((result = statement.step()) == SQLResultRow) {
    rowNumber++;
    StoredRow row;
    bool readable = true;
    for (int w = 0; w < 3; w++) {
      row.word[w] = units[w];
      row.length[w] = statement.getColumnTextUnits(kColumnWord1 + w, units[w], kMaxPairWordLength);
      if (row.length[w] < 0) readable = false;
    }
    if (!readable) {
      logError(
          "WordTripleTable::read:row %lld skipped: a word NULL, not text or longer than %d units",
          rowNumber, kMaxPairWordLength);
      continue;
    }
    row.frequency = statement.getColumnInt64(kColumnFrequency);
    row.recency = statement.getColumnInt64(kColumnRecency);
    if (!sink.take(row)) return false;  // the sink has logged; the read is incomplete
  }
  if (result != SQLResultDone) {
    logError("WordTripleTable::read:statement.step:failed");
    return false;
  }
  return true;
}

// One transaction: begin (the one wait for a writer), create the table when
// missing, one replace per row on one compiled statement, commit (a wait for
// readers to finish). Every wait gets only what is left of the budget. A
// transaction not committed is rolled back before the connection closes.
bool WordTripleTable::write(const RowSource& source, int busyBudgetMs) {
  BusyBudget budget(busyBudgetMs);
  SQLiteDatabase database;
  if (m_databasePath.length() == 0 || !database.open(m_databasePath)) {
    logError("WordTripleTable::write:SQLite not opened %s", m_databasePath.c_str());
    return false;
  }
  budget.apply(database);
  if (!database.executeCommand(myString(kBegin))) {
    logError("WordTripleTable::write:the file is busy or cannot be written; nothing written");
    return false;
  }
  bool written = database.executeCommand(myString(kCreateTable));
  if (!written) logError("WordTripleTable::write:the table could not be created");
  {
    SQLiteStatement statement(database, myString(kReplaceTriple));
    if (written && statement.prepare() != SQLResultOk) {
      logError("WordTripleTable::write:statement.prepare:failed");
      written = false;
    }
    budget.apply(database);
    const unsigned count = source.count();
    for (unsigned i = 0; written && i < count; i++) {
      const Row row = source.row(i);
      myString words[3];
      for (int w = 0; w < 3; w++) {
        words[w].append(row.word[w], row.length[w]);
        if (words[w].length() != row.length[w] ||
            statement.bindTextW(kParameterWord1 + w, words[w]) != SQLResultOk) {
          logError("WordTripleTable::write:Failed binding a word");
          written = false;
        }
      }
      if (!written) break;
      statement.bindInt(kParameterFrequency, row.frequency);
      statement.bindInt(kParameterRecency, row.recency);
      if (statement.step() != SQLResultDone) {
        logError("WordTripleTable::write:a triple could not be written");
        written = false;
      }
      statement.reset();
    }
  }
  if (written) {
    budget.apply(database);
    written = database.executeCommand(myString(kCommit));
    if (!written) logError("WordTripleTable::write:commit failed; nothing written");
  }
  if (!written) database.executeCommand(myString(kRollback));
  return written;
}

}  // namespace kestarinconime
