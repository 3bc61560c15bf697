// Reading and writing the word-pair table. SQL is built only from the fixed
// texts below; every word and number reaches SQLite as a bound parameter.
#include "storage/ContextDB.h"

#include "platform/Log.h"
#include "storage/SQLResult.h"
#include "storage/SQLiteDatabase.h"
#include "storage/SQLiteStatement.h"
#include "storage/SQLiteTransaction.h"

namespace kestarinconime {

namespace {

const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS wordpairs (_id INTEGER PRIMARY KEY NOT NULL, word1 TEXT NOT "
    "NULL, word2 TEXT NOT NULL, frequency INTEGER NOT NULL, recency INTEGER NOT NULL)";
const char kSelectAll[] = "SELECT * FROM wordpairs";
const char kUpdatePair[] = "UPDATE wordpairs set frequency=?, recency=? WHERE word1=? AND word2=?";
const char kInsertPair[] =
    "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES (?, ?, ?, ?)";

// Column positions of "SELECT * FROM wordpairs"; reading relies on them.
const int kColumnId = 0;
const int kColumnWord1 = 1;
const int kColumnWord2 = 2;
const int kColumnFrequency = 3;
const int kColumnRecency = 4;

// A row's key is built in a block of this size, so that keys shorter than it
// are assembled without growing the block.
const unsigned int kKeyReserve = 64;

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

// The word-pair value: the recency in the high 16 bits and the frequency
// added below it, in 32-bit arithmetic. Computed unsigned so that stamps
// beyond 16 bits (or negative ones) wrap as the packing intends instead of
// overflowing a signed shift.
int packPairValue(int frequency, int recency) {
  unsigned int packed = (static_cast<unsigned int>(recency) << 16) +
                        static_cast<unsigned int>(frequency);
  return static_cast<int>(packed);
}

// Compiles one pair statement, binds the pair (word1, word2, frequency,
// recency, in that order of calls; bind results are not looked at) and runs
// it. Returns whether it finished; each failure is logged. The statement is
// gone when this returns, before its transaction and connection.
bool runPairStatement(SQLiteDatabase& database, const PairParameters& parameters, myString& word1,
                      myString& word2, int frequency, int recency) {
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

}  // namespace

ContextDB::ContextDB() : m_databasePath() {}

ContextDB::~ContextDB() {}

void ContextDB::setDatabasePath(myString& path) { m_databasePath = path; }

// Steps: open, create the table when missing, then one item per row in the
// order SQLite returns them. The statement is destroyed before the database
// object closes the connection.
int ContextDB::readFromDB(Vector<TstItem<int>>& items) {
  SQLiteDatabase database;
  if (!database.open(m_databasePath)) {
    logError("ContextDB::readFromDB:SQLite not opened %s", m_databasePath.c_str());
    return -1;
  }
  if (!database.executeCommand(myString(kCreateTable))) {
    logError("ContextDB::readFromDB:executeCommand:failed");
    return -1;
  }
  SQLiteStatement statement(database, myString(kSelectAll));
  if (statement.prepare() != SQLResultOk) {
    logError("ContextDB::readFromDB:statement.prepare:failed");
    return -1;
  }
  int result;
  while ((result = statement.step()) == SQLResultRow) {
    myString word1 = statement.getColumnTextW(kColumnWord1);
    myString word2 = statement.getColumnTextW(kColumnWord2);
    if (word1.length() > (unsigned)kMaxPairWordLength ||
        word2.length() > (unsigned)kMaxPairWordLength) {
      logError("ContextDB::readFromDB:row %lld skipped: a word longer than %d letters",
               statement.getColumnInt64(kColumnId), kMaxPairWordLength);
      continue;
    }
    TstItem<int> item;
    item.key.reserve(kKeyReserve);
    item.key = word1;
    item.key.append(';');
    item.key.append(word2.c_str(), word2.length());
    int frequency = statement.getColumnInt(kColumnFrequency);
    int recency = statement.getColumnInt(kColumnRecency);
    item.value = packPairValue(frequency, recency);
    items.insert(item, items.m_count);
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
void ContextDB::writeToDB(myString word1, myString word2, int frequency, int recency,
                          bool isUpdate) {
  SQLiteDatabase database;
  if (!database.open(m_databasePath)) return;
  SQLiteTransaction transaction(database);
  transaction.begin();
  bool written = runPairStatement(database, isUpdate ? kUpdate : kInsert, word1, word2, frequency,
                                  recency);
  if (written && isUpdate && database.lastChanges() == 0) {
    written = runPairStatement(database, kInsert, word1, word2, frequency, recency);
  }
  if (written) transaction.commit();
}

}  // namespace kestarinconime
