// SPDX-License-Identifier: Apache-2.0
// Reading and writing the word-pair table. SQL is built only from the fixed
// texts below; every word and number reaches SQLite as a bound parameter.
#include "storage/ContextDB.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"
#include "storage/SQLResult.h"
#include "storage/SQLiteDatabase.h"
#include "storage/SQLiteStatement.h"
#include "storage/SQLiteTransaction.h"
#include "storage/WordPair.h"

namespace kestarinconime {

namespace {

const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS wordpairs (_id INTEGER PRIMARY KEY NOT NULL, word1 TEXT NOT "
    "NULL, word2 TEXT NOT NULL, frequency INTEGER NOT NULL, recency INTEGER NOT NULL)";
// The one addition to the table: an index over the pair, made when missing,
// so that the UPDATE of a pair learned again finds its rows without reading
// the whole table. Files with or without it read the same everywhere.
const char kCreatePairIndex[] =
    "CREATE INDEX IF NOT EXISTS wordpairs_word1_word2 ON wordpairs (word1, word2)";
const char kSelectAll[] = "SELECT * FROM wordpairs";
const char kUpdatePair[] = "UPDATE wordpairs set frequency=?, recency=? WHERE word1=? AND word2=?";
const char kInsertPair[] =
    "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES (?, ?, ?, ?)";

// What a batch of pairs runs per pair: the rows holding it, the first of
// them rewritten, the others deleted, or a new row.
const char kSelectPairRows[] =
    "SELECT _id, frequency, recency FROM wordpairs WHERE word1=? AND word2=?";
const char kUpdateRow[] = "UPDATE wordpairs set frequency=?, recency=? WHERE _id=?";
const char kDeleteOtherRows[] = "DELETE FROM wordpairs WHERE word1=? AND word2=? AND _id<>?";

// The columns a read needs, found by name in "SELECT * FROM wordpairs": a
// table made by other software may have them in another order.
const char* const kColumnNames[] = {"_id", "word1", "word2", "frequency", "recency"};
enum { kColumnId, kColumnWord1, kColumnWord2, kColumnFrequency, kColumnRecency, kColumnCount };

// Where each value of a pair is bound in one of the two pair statements.
struct PairParameters {
  const char* sql;
  int word1;
  int word2;
  int frequency;
  int recency;
};

const PairParameters kUpdate = {kUpdatePair, 3, 4, 1, 2};
const PairParameters kInsert = {kInsertPair, 1, 2, 3, 4};

// Compiles one pair statement, binds the pair (word1, word2, frequency,
// recency, in that order of calls; bind results are not looked at) and runs
// it. Returns whether it finished; each failure is logged. The statement is
// gone when this returns, before its transaction and connection.
bool runPairStatement(SQLiteDatabase& database, const PairParameters& parameters, myString& word1,
                      myString& word2, int frequency, int recency) {
  // bindTextW keeps the wide copy of a word in the string it is given.
  SQLiteStatement statement(database, myString(parameters.sql));
  if (statement.prepare() != SQLResultOk) {
    logError("ContextDB::writeToDB:statement.prepare:failed");
    return false;
  }
  statement.bindTextW(parameters.word1, word1);
  statement.bindTextW(parameters.word2, word2);
  statement.bindInt(parameters.frequency, frequency);
  statement.bindInt(parameters.recency, recency);
  if (!statement.executeCommand()) {
    logError("ContextDB::writeToDB:statement.executeCommand:failed");
    return false;
  }
  return true;
}

// The four statements of a batch, each compiled once for all its pairs (on
// its first use) and reset after each use. Created after the connection and
// destroyed before it.
class PairAdder {
 public:
  explicit PairAdder(SQLiteDatabase& database)
      : select(database, myString(kSelectPairRows)),
        update(database, myString(kUpdateRow)),
        removeOthers(database, myString(kDeleteOtherRows)),
        insert(database, myString(kInsertPair)) {}

  // Compiles the select, which every pair runs (and which fails on a file
  // without the table); the other three are compiled when first needed.
  // False (logged by the statement layer) when it fails.
  bool prepare() { return select.prepare() == SQLResultOk; }

  // Adds added to the stored frequency of (word1, word2), as addPairs says,
  // and sets *total to what the pair holds afterwards; with laterRecency
  // the pair keeps the later of recency and its stored stamps. False when
  // a statement failed (logged by the statement layer).
  bool add(myString& word1, myString& word2, unsigned added, int recency, bool laterRecency,
           unsigned* total) {
    select.bindTextW(1, word1);
    select.bindTextW(2, word2);
    long long keptRow = -1;
    int rows = 0;
    unsigned long long sum = added;
    int rc;
    while ((rc = select.step()) == SQLResultRow) {
      const long long id = select.getColumnInt64(0);
      long long frequency = select.getColumnInt64(1);
      // A row another program wrote may hold anything; it counts as 0..65535.
      if (frequency < 0) frequency = 0;
      if (frequency > static_cast<long long>(WordPair::kMaxFrequency))
        frequency = WordPair::kMaxFrequency;
      sum += static_cast<unsigned long long>(frequency);
      const int stamp = select.getColumnInt(2);
      if (laterRecency && stamp > recency) recency = stamp;
      if (keptRow < 0 || id < keptRow) keptRow = id;
      rows++;
    }
    select.reset();
    if (rc != SQLResultDone) return false;
    if (sum > WordPair::kMaxFrequency) sum = WordPair::kMaxFrequency;
    *total = static_cast<unsigned>(sum);
    const int frequency = static_cast<int>(sum);
    if (rows == 0) {
      if (!compiled(insert)) return false;
      insert.bindTextW(1, word1);
      insert.bindTextW(2, word2);
      insert.bindInt(3, frequency);
      insert.bindInt(4, recency);
      return runOnce(insert);
    }
    if (!compiled(update)) return false;
    update.bindInt(1, frequency);
    update.bindInt(2, recency);
    update.bindInt64(3, keptRow);
    if (!runOnce(update)) return false;
    if (rows == 1) return true;
    if (!compiled(removeOthers)) return false;
    removeOthers.bindTextW(1, word1);
    removeOthers.bindTextW(2, word2);
    removeOthers.bindInt64(3, keptRow);
    return runOnce(removeOthers);
  }

 private:
  // Whether statement is compiled, compiling it on its first use.
  static bool compiled(SQLiteStatement& statement) {
    return !statement.isExpired() || statement.prepare() == SQLResultOk;
  }

  static bool runOnce(SQLiteStatement& statement) {
    const bool done = statement.step() == SQLResultDone;
    statement.reset();
    return done;
  }

  SQLiteStatement select;
  SQLiteStatement update;
  SQLiteStatement removeOthers;
  SQLiteStatement insert;
};

// The pairs' words are split out of their keys into two blocks reused for
// the whole batch (each bound as UTF-16, which the binding caches inside).
bool addPairsInTransaction(SQLiteDatabase& database, ContextDB::PairBatch& batch,
                           unsigned* totals) {
  SQLiteTransaction transaction(database);
  transaction.beginImmediate();
  if (!transaction.isActive()) {
    logError("ContextDB::addPairs:the file could not be locked for writing");
    return false;
  }
  PairAdder adder(database);
  if (!adder.prepare()) {
    logError("ContextDB::addPairs:statement.prepare:failed");
    return false;
  }
  const unsigned count = batch.count();
  for (unsigned i = 0; i < count; i++) {
    const myString key(batch.key(i));
    const int separator = WordPair::separatorOf(key.c_str(), key.length());
    if (separator < 0) {
      totals[i] = 0;
      continue;
    }
    myString first(key, 0, static_cast<unsigned>(separator));
    myString second(key, static_cast<unsigned>(separator) + 1,
                    key.length() - 1 - static_cast<unsigned>(separator));
    if (!adder.add(first, second, batch.addedFrequency(i), batch.recency(i), false, &totals[i])) {
      logError("ContextDB::addPairs:statement.executeCommand:failed");
      return false;
    }
  }
  // commit has no result: the flag tells whether COMMIT went through.
  if (!database.executeCommand(myString("COMMIT;"))) {
    logError("ContextDB::addPairs:COMMIT failed");
    return false;
  }
  transaction.stop();
  return true;
}

}  // namespace

ContextDB::ContextDB() : m_databasePath(), m_fileKnown(false), m_fileDevice(0), m_fileInode(0) {}

ContextDB::~ContextDB() {}

void ContextDB::setDatabasePath(myString& path) {
  if (m_databasePath.length() == path.length() && m_databasePath == path) return;
  m_databasePath = path;
  m_fileKnown = false;
}

void ContextDB::rememberFile() {
  struct stat st;
  m_fileKnown = stat(m_databasePath.c_str(), &st) == 0;
  m_fileDevice = m_fileKnown ? static_cast<unsigned long long>(st.st_dev) : 0;
  m_fileInode = m_fileKnown ? static_cast<unsigned long long>(st.st_ino) : 0;
}

bool ContextDB::fileWasReplaced() const {
  if (!m_fileKnown) return false;
  struct stat st;
  if (stat(m_databasePath.c_str(), &st) != 0) return true;
  return static_cast<unsigned long long>(st.st_dev) != m_fileDevice ||
         static_cast<unsigned long long>(st.st_ino) != m_fileInode;
}

bool ContextDB::addPairsToNewFile(PairBatch& batch, int busyTimeoutMs) {
  if (!addPairsTo(m_databasePath, true, batch, busyTimeoutMs)) return false;
  rememberFile();
  return true;
}

// Steps: open, create the table and the pair index when missing, then one
// row after another to the sink. The statement is destroyed before the
// database object closes the connection.
int ContextDB::readFromDB(RowSink& sink, int busyTimeoutMs) {
  SQLiteDatabase database;
  if (!database.open(m_databasePath)) {
    logError("ContextDB::readFromDB:SQLite not opened %s", m_databasePath.c_str());
    return -1;
  }
  database.setBusyTimeout(busyTimeoutMs > 0 ? busyTimeoutMs : 0);
  if (!database.executeCommand(myString(kCreateTable))) {
    logError("ContextDB::readFromDB:executeCommand:failed");
    return -1;
  }
  // Without the index (a file that cannot be written, say) learning is only
  // slower: the pairs are read all the same.
  if (!database.executeCommand(myString(kCreatePairIndex))) {
    logError("ContextDB::readFromDB:index not created");
  }
  SQLiteStatement statement(database, myString(kSelectAll));
  if (statement.prepare() != SQLResultOk) {
    logError("ContextDB::readFromDB:statement.prepare:failed");
    return -1;
  }
  int column[kColumnCount];
  for (int c = 0; c < kColumnCount; c++) {
    column[c] = statement.columnIndex(kColumnNames[c]);
    if (column[c] < 0) {
      logError("ContextDB::readFromDB:the table has no column %s", kColumnNames[c]);
      return -1;
    }
  }
  // The words of a row are narrowed into two blocks kept for the whole
  // read, which the sink reads before the next row overwrites them.
  myString word1;
  myString word2;
  unsigned short units1[kMaxPairWordLength];
  unsigned short units2[kMaxPairWordLength];
  int result;
  while ((result = statement.step()) == SQLResultRow) {
    statement.getColumnTextW(column[kColumnWord1], word1);
    statement.getColumnTextW(column[kColumnWord2], word2);
    if (word1.length() > static_cast<unsigned>(kMaxPairWordLength) ||
        word2.length() > static_cast<unsigned>(kMaxPairWordLength)) {
      logError("ContextDB::readFromDB:row %lld skipped: a word longer than %d letters",
               statement.getColumnInt64(column[kColumnId]), kMaxPairWordLength);
      continue;
    }
    long long frequency = statement.getColumnInt64(column[kColumnFrequency]);
    if (frequency < 0) frequency = 0;
    if (frequency > static_cast<long long>(WordPair::kMaxFrequency))
      frequency = WordPair::kMaxFrequency;
    // The stored units as they are, for the word rules of the dictionary;
    // a word that is no text (NULL) or holds more units than the narrowed
    // form shows (after a 0 unit) skips the row.
    const int count1 =
        statement.getColumnTextUnits(column[kColumnWord1], units1, kMaxPairWordLength);
    const int count2 =
        statement.getColumnTextUnits(column[kColumnWord2], units2, kMaxPairWordLength);
    if (count1 < 0 || count2 < 0) {
      logError("ContextDB::readFromDB:row %lld skipped: a word that is not a text of at most %d "
               "letters",
               statement.getColumnInt64(column[kColumnId]), kMaxPairWordLength);
      continue;
    }
    const Row row = {word1.c_str(), word1.length(), word2.c_str(), word2.length(),
                     static_cast<int>(frequency), statement.getColumnInt(column[kColumnRecency]),
                     units1, static_cast<unsigned>(count1), units2, static_cast<unsigned>(count2)};
    if (!sink.take(row)) return -1;  // the sink has logged; the read is incomplete
  }
  if (result != SQLResultDone) {
    logError("ContextDB::readFromDB:statement.step:failed");
    return -1;
  }
  rememberFile();
  return 0;
}

// A pair whose earlier write failed is counted in the dictionary but has no
// row, and its next learning comes here as an update. An UPDATE that changes
// no row would still succeed and the pair would never reach the file, so
// that case inserts the pair, in the same transaction. A transaction that is
// not committed is rolled back when it goes, before the connection closes.
void ContextDB::writeToDB(const myString& word1, const myString& word2, int frequency, int recency,
                          bool isUpdate) {
  SQLiteDatabase database;
  if (!database.open(m_databasePath)) return;
  // Copies for the statements, which keep a wide form of each word in it.
  myString first(word1);
  myString second(word2);
  SQLiteTransaction transaction(database);
  transaction.begin();
  bool written = runPairStatement(database, isUpdate ? kUpdate : kInsert, first, second, frequency,
                                  recency);
  if (written && isUpdate && database.lastChanges() == 0) {
    written = runPairStatement(database, kInsert, first, second, frequency, recency);
  }
  if (written) transaction.commit();
}

bool ContextDB::addPairs(PairBatch& batch, int busyTimeoutMs) {
  return addPairsTo(m_databasePath, false, batch, busyTimeoutMs);
}

// The totals are kept aside until the commit, so that the batch hears of
// nothing that did not reach the file.
bool ContextDB::addPairsTo(const myString& path, bool createTable, PairBatch& batch,
                           int busyTimeoutMs) {
  const unsigned count = batch.count();
  if (count == 0) return true;
  SQLiteDatabase database;
  if (!database.open(path)) {
    logError("ContextDB::addPairs:SQLite not opened %s", path.c_str());
    return false;
  }
  database.setBusyTimeout(busyTimeoutMs > 0 ? busyTimeoutMs : 0);
  if (createTable && !database.executeCommand(myString(kCreateTable))) {
    logError("ContextDB::addPairs:executeCommand:failed");
    return false;
  }
  unsigned* totals = static_cast<unsigned*>(malloc(static_cast<size_t>(count) * sizeof(unsigned)));
  if (totals == nullptr) {
    logError("ContextDB::addPairs:Failed allocating %u totals", count);
    return false;
  }
  const bool committed = addPairsInTransaction(database, batch, totals);
  if (committed) {
    for (unsigned i = 0; i < count; i++) batch.stored(i, totals[i]);
  }
  free(totals);
  return committed;
}

myString ContextDB::sideFilePath() const { return m_databasePath + kSideFileSuffix; }

// The side file is written like the table (same statements, same rules),
// in a file of its own, which SQLite syncs at the commit. A merge may have
// removed the file while this write waited for its lock, the write then
// going to a file no path names: the file's identity before and after
// tells, and the write is made once more into a new file.
bool ContextDB::saveToSideFile(PairBatch& batch, int busyTimeoutMs) {
  const myString path = sideFilePath();
  for (int attempt = 0; attempt < 2; attempt++) {
    struct stat before;
    const bool existed = stat(path.c_str(), &before) == 0;
    if (!addPairsTo(path, true, batch, busyTimeoutMs)) return false;
    struct stat after;
    if (stat(path.c_str(), &after) != 0) continue;
    if (existed && (after.st_ino != before.st_ino || after.st_dev != before.st_dev)) continue;
    return true;
  }
  logError("ContextDB::saveToSideFile:the side file was removed while it was written");
  return false;
}

// One transaction over both files (the side file attached): SQLite commits
// both or neither, so a crash at any point leaves the pairs either in the
// side file or in the table, never in both or neither. The side file is
// removed while its lock is held, so that a writer that was waiting for it
// finds it gone (see saveToSideFile).
int ContextDB::mergeSideFile(int busyTimeoutMs) {
  const myString sidePath = sideFilePath();
  struct stat st;
  if (stat(sidePath.c_str(), &st) != 0) return 0;
  SQLiteDatabase database;
  if (!database.open(m_databasePath)) {
    logError("ContextDB::mergeSideFile:SQLite not opened %s", m_databasePath.c_str());
    return -1;
  }
  database.setBusyTimeout(busyTimeoutMs > 0 ? busyTimeoutMs : 0);
  {
    SQLiteStatement attach(database, myString("ATTACH DATABASE ? AS side"));
    if (attach.prepare() != SQLResultOk) return -1;
    attach.bindText(1, sidePath);
    if (!attach.executeCommand()) {
      logError("ContextDB::mergeSideFile:side file not attached %s", sidePath.c_str());
      return -1;
    }
  }
  const int merged = mergeAttached(database);
  database.executeCommand(myString("DETACH DATABASE side"));
  return merged;
}

// The rows of the side file are added as addPairs adds a batch, each
// keeping the later stamp, then deleted. Returns the number of rows merged,
// or -1 with nothing changed.
int ContextDB::mergeAttached(SQLiteDatabase& database) {
  SQLiteTransaction transaction(database);
  transaction.beginImmediate();
  if (!transaction.isActive()) {
    logError("ContextDB::mergeSideFile:the files could not be locked for writing");
    return -1;
  }
  int merged = 0;
  {
    // A side file without the table (cut short before its first commit)
    // holds nothing; one that cannot be read is left for a later load.
    SQLiteStatement exists(database, myString(
        "SELECT 1 FROM side.sqlite_master WHERE type='table' AND name='wordpairs'"));
    if (exists.prepare() != SQLResultOk) return -1;
    const int found = exists.step();
    exists.finalize();
    if (found == SQLResultDone) {
      transaction.rollback();
      unlink(sideFilePath().c_str());
      return 0;
    }
    if (found != SQLResultRow) return -1;
    PairAdder adder(database);
    SQLiteStatement rows(database,
                         myString("SELECT word1, word2, frequency, recency FROM side.wordpairs"));
    if (!adder.prepare() || rows.prepare() != SQLResultOk) {
      logError("ContextDB::mergeSideFile:statement.prepare:failed");
      return -1;
    }
    myString first;
    myString second;
    int rc;
    while ((rc = rows.step()) == SQLResultRow) {
      rows.getColumnTextW(0, first);
      rows.getColumnTextW(1, second);
      long long frequency = rows.getColumnInt64(2);
      if (frequency <= 0) continue;
      if (frequency > static_cast<long long>(WordPair::kMaxFrequency))
        frequency = WordPair::kMaxFrequency;
      unsigned total = 0;
      if (!adder.add(first, second, static_cast<unsigned>(frequency), rows.getColumnInt(3), true,
                     &total)) {
        logError("ContextDB::mergeSideFile:statement.executeCommand:failed");
        return -1;
      }
      merged++;
    }
    if (rc != SQLResultDone) return -1;
  }
  if (!database.executeCommand(myString("DELETE FROM side.wordpairs")) ||
      !database.executeCommand(myString("COMMIT;"))) {
    logError("ContextDB::mergeSideFile:COMMIT failed");
    return -1;
  }
  transaction.stop();
  // Emptied and committed: a file left behind by a crash here is merged
  // again as empty.
  if (unlink(sideFilePath().c_str()) != 0) {
    logError("ContextDB::mergeSideFile:side file not removed: %s", strerror(errno));
  }
  return merged;
}

}  // namespace kestarinconime
