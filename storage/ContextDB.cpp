// SPDX-License-Identifier: Apache-2.0
// Reading and writing the word-pair table. SQL is built only from the fixed
// texts below; every word and number reaches SQLite as a bound parameter.
#include "storage/ContextDB.h"

#include <stdlib.h>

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
const char kSelectPairRows[] = "SELECT _id, frequency FROM wordpairs WHERE word1=? AND word2=?";
const char kUpdateRow[] = "UPDATE wordpairs set frequency=?, recency=? WHERE _id=?";
const char kDeleteOtherRows[] = "DELETE FROM wordpairs WHERE word1=? AND word2=? AND _id<>?";

// Column positions of "SELECT * FROM wordpairs"; reading relies on them.
const int kColumnId = 0;
const int kColumnWord1 = 1;
const int kColumnWord2 = 2;
const int kColumnFrequency = 3;
const int kColumnRecency = 4;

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

// The four statements of a batch, compiled once for all its pairs and reset
// after each use. Created after the connection and destroyed before it.
class PairAdder {
 public:
  explicit PairAdder(SQLiteDatabase& database)
      : select(database, myString(kSelectPairRows)),
        update(database, myString(kUpdateRow)),
        removeOthers(database, myString(kDeleteOtherRows)),
        insert(database, myString(kInsertPair)) {}

  // Compiles the four; false (logged by the statement layer) when one fails.
  bool prepare() {
    return select.prepare() == SQLResultOk && update.prepare() == SQLResultOk &&
           removeOthers.prepare() == SQLResultOk && insert.prepare() == SQLResultOk;
  }

  // Adds added to the stored frequency of (word1, word2), as addPairs says,
  // and sets *total to what the pair holds afterwards. False when a
  // statement failed (logged by the statement layer).
  bool add(myString& word1, myString& word2, unsigned added, int recency, unsigned* total) {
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
      if (frequency > static_cast<long long>(WordPair::kMaxFrequency)) frequency = WordPair::kMaxFrequency;
      sum += static_cast<unsigned long long>(frequency);
      if (keptRow < 0 || id < keptRow) keptRow = id;
      rows++;
    }
    select.reset();
    if (rc != SQLResultDone) return false;
    if (sum > WordPair::kMaxFrequency) sum = WordPair::kMaxFrequency;
    *total = static_cast<unsigned>(sum);
    const int frequency = static_cast<int>(sum);
    if (rows == 0) {
      insert.bindTextW(1, word1);
      insert.bindTextW(2, word2);
      insert.bindInt(3, frequency);
      insert.bindInt(4, recency);
      return runOnce(insert);
    }
    update.bindInt(1, frequency);
    update.bindInt(2, recency);
    update.bindInt64(3, keptRow);
    if (!runOnce(update)) return false;
    if (rows == 1) return true;
    removeOthers.bindTextW(1, word1);
    removeOthers.bindTextW(2, word2);
    removeOthers.bindInt64(3, keptRow);
    return runOnce(removeOthers);
  }

 private:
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
    if (!adder.add(first, second, batch.addedFrequency(i), batch.recency(i), &totals[i])) {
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

ContextDB::ContextDB() : m_databasePath() {}

ContextDB::~ContextDB() {}

void ContextDB::setDatabasePath(myString& path) { m_databasePath = path; }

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
  // The words of a row are narrowed into two blocks kept for the whole
  // read, which the sink reads before the next row overwrites them.
  myString word1;
  myString word2;
  int result;
  while ((result = statement.step()) == SQLResultRow) {
    statement.getColumnTextW(kColumnWord1, word1);
    statement.getColumnTextW(kColumnWord2, word2);
    if (word1.length() > (unsigned)kMaxPairWordLength ||
        word2.length() > (unsigned)kMaxPairWordLength) {
      logError("ContextDB::readFromDB:row %lld skipped: a word longer than %d letters",
               statement.getColumnInt64(kColumnId), kMaxPairWordLength);
      continue;
    }
    const Row row = {word1.c_str(), word1.length(), word2.c_str(), word2.length(),
                     statement.getColumnInt(kColumnFrequency),
                     statement.getColumnInt(kColumnRecency)};
    if (!sink.take(row)) return -1;  // the sink has logged; the read is incomplete
  }
  if (result != SQLResultDone) {
    logError("ContextDB::readFromDB:statement.step:failed");
    return -1;
  }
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

// The totals are kept aside until the commit, so that the batch hears of
// nothing that did not reach the file.
bool ContextDB::addPairs(PairBatch& batch, int busyTimeoutMs) {
  const unsigned count = batch.count();
  if (count == 0) return true;
  SQLiteDatabase database;
  if (!database.open(m_databasePath)) {
    logError("ContextDB::addPairs:SQLite not opened %s", m_databasePath.c_str());
    return false;
  }
  database.setBusyTimeout(busyTimeoutMs > 0 ? busyTimeoutMs : 0);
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

}  // namespace kestarinconime
