// SPDX-License-Identifier: Apache-2.0
// SQLiteDatabase: opening, reopening and closing real files, and the
// connection-state queries with and without a connection.
#include "storage/SQLiteDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>

#include "storage/SQLResult.h"
#include "storage/SQLiteFileSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tests/storage/StorageTestSupport.h"

namespace kestarinconime {
namespace {

using kestarin_test::LogCapture;
using kestarin_test::RawConnection;
using kestarin_test::TempDir;

// Any stat failure counts as absent, a missing parent directory included. A directory at the path
// would also give true.
bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

TEST(SQLiteDatabaseTest, OpeningInMissingDirectoryFailsWithSQLiteReason) {
  TempDir dir;
  // SQLite creates a missing database file but not a missing directory, so the absent parent is
  // what makes the open fail.
  std::string path = dir.file("missing/words.db");
  LogCapture log;
  SQLiteDatabase database;
  EXPECT_FALSE(database.open(myString(path.c_str())));
  // No handle survives the failure, but its SQLite code stays readable through lastOpenResult().
  // lastError() gives only the general error, the same answer as for an object that was never
  // opened.
  EXPECT_EQ(database.handle(), nullptr);
  EXPECT_EQ(database.lastOpenResult(), SQLITE_CANTOPEN);
  EXPECT_EQ(database.lastError(), SQLResultError);
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0], "SQLite database failed to load from " + path +
                                   "\nCause - unable to open database file");
  EXPECT_EQ(log.lines()[0].priority, 6);
  EXPECT_EQ(log.lines()[0].tag, "KestarinIME");
  EXPECT_FALSE(fileExists(path));

  // The failed object is closed and can be opened again elsewhere.
  EXPECT_TRUE(database.open(myString(dir.file("words.db").c_str())));
  EXPECT_EQ(database.lastOpenResult(), SQLResultOk);
}

TEST(SQLiteDatabaseTest, OpeningNewPathCreatesEmptyDatabase) {
  TempDir dir;
  std::string path = dir.file("new.db");
  // The log is declared outside the inner block so that it also catches anything written while the
  // database object is destroyed. The file is inspected only after that.
  LogCapture log;
  {
    SQLiteDatabase database;
    ASSERT_TRUE(database.open(myString(path.c_str())));
    EXPECT_NE(database.handle(), nullptr);
    EXPECT_EQ(database.lastOpenResult(), 0);
    EXPECT_TRUE(database.executeCommand(myString("CREATE TABLE t (x INTEGER)")));
  }
  EXPECT_TRUE(log.messages().empty());
  EXPECT_TRUE(fileExists(path));
  RawConnection other(path);
  // A plain table adds one row to sqlite_master and has no automatic index, so a single "t" also
  // shows that opening adds no tables to the file.
  EXPECT_EQ(other.column("SELECT name FROM sqlite_master"), std::vector<std::string>{"t"});
}

// Every open renews the process-wide soft heap limit of 4 MiB.
TEST(SQLiteDatabaseTest, OpenSetsSoftHeapLimit) {
  TempDir dir;
  // The limit belongs to the process, so a value left by an earlier open could satisfy the check
  // below. Setting it to 0, which means no limit, rules that out.
  sqlite3_soft_heap_limit64(0);
  SQLiteDatabase database;
  ASSERT_TRUE(database.open(myString(dir.file("a.db").c_str())));
  // A negative argument reads the limit without changing it. The expected value is 4 * 1024 * 1024
  // = 4194304.
  EXPECT_EQ(sqlite3_soft_heap_limit64(-1), 4194304);
}

// The first connection's write lock goes with it when the object is opened
// on a second file, so another connection can take the lock at once.
TEST(SQLiteDatabaseTest, ReopeningClosesFirstConnection) {
  TempDir dir;
  std::string first = dir.file("first.db");
  SQLiteDatabase database;
  ASSERT_TRUE(database.open(myString(first.c_str())));
  ASSERT_TRUE(database.executeCommand(myString("CREATE TABLE t (x INTEGER)")));
  // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, and with no COMMIT
  // it stays held after the insert.
  ASSERT_TRUE(database.executeCommand(myString("BEGIN IMMEDIATE;")));
  ASSERT_TRUE(database.executeCommand(myString("INSERT INTO t VALUES (1)")));

  RawConnection other(first);
  // With a timeout of 0 the blocked BEGIN reports busy immediately instead of waiting for the
  // lock.
  sqlite3_busy_timeout(other.handle(), 0);
  EXPECT_EQ(other.exec("BEGIN IMMEDIATE;"), SQLResultBusy);

  ASSERT_TRUE(database.open(myString(dir.file("second.db").c_str())));
  EXPECT_EQ(other.exec("BEGIN IMMEDIATE;"), SQLResultOk);
  // The uncommitted insert of the closed connection was rolled back.
  EXPECT_EQ(other.column("SELECT count(*) FROM t"), std::vector<std::string>{"0"});
  EXPECT_EQ(other.exec("COMMIT;"), SQLResultOk);
}

TEST(SQLiteDatabaseTest, QueriesWithoutConnection) {
  LogCapture log;
  SQLiteDatabase database;
  EXPECT_EQ(database.handle(), nullptr);
  // Without a connection the error code is 1 and not 0, so a missing connection does not look like
  // success.
  EXPECT_EQ(database.lastError(), 1);
  EXPECT_NE(database.lastErrorMsg(), nullptr);
  EXPECT_EQ(database.lastChanges(), 0);
  EXPECT_EQ(database.lastInsertRowID(), 0);
  // The two busy setters return 0 here, the same value as on an open connection, so their result
  // does not tell whether there was a connection to set.
  EXPECT_EQ(database.setBusyHandler(nullptr), 0);
  EXPECT_EQ(database.setBusyTimeout(10), 0);
  EXPECT_FALSE(database.inTransaction());
  database.close();  // closing a closed object does nothing
  EXPECT_TRUE(log.messages().empty());
}

TEST(SQLiteDatabaseTest, QueriesWithConnection) {
  TempDir dir;
  SQLiteDatabase database;
  ASSERT_TRUE(database.open(myString(dir.file("q.db").c_str())));
  ASSERT_TRUE(database.executeCommand(myString("CREATE TABLE t (x INTEGER)")));
  ASSERT_TRUE(database.executeCommand(myString("INSERT INTO t VALUES (1), (2), (3)")));
  // One INSERT adds three rows to an empty table, giving rowids 1, 2 and 3. The change count and
  // the last rowid are therefore both 3.
  EXPECT_EQ(database.lastChanges(), 3);
  EXPECT_EQ(database.lastInsertRowID(), 3);
  EXPECT_EQ(database.lastError(), SQLResultOk);  // the finalized command left no error
  EXPECT_FALSE(database.executeCommand(myString("INSERT INTO nowhere VALUES (1)")));
  EXPECT_EQ(database.lastError(), SQLResultError);
  // SQLite keeps the message for the most recent failure on the connection, so it has to be read
  // before another database call replaces it.
  EXPECT_STREQ(database.lastErrorMsg(), "no such table: nowhere");
  EXPECT_EQ(database.setBusyTimeout(50), SQLResultOk);
  // SQLite holds one busy handler per connection and implements the timeout as such a handler, so
  // the two settings replace each other.
  EXPECT_EQ(database.setBusyHandler(nullptr), SQLResultOk);
  database.close();
  EXPECT_EQ(database.handle(), nullptr);
  EXPECT_EQ(database.lastChanges(), 0);
}

TEST(SQLiteFileSystemTest, OpenDatabaseCreatesReadWriteFile) {
  TempDir dir;
  std::string path = dir.file("fs.db");
  SQLiteFileSystem::registerSQLiteVFS();
  sqlite3* handle = nullptr;
  ASSERT_EQ(SQLiteFileSystem::openDatabase(myString(path.c_str()), &handle), SQLResultOk);
  ASSERT_NE(handle, nullptr);
  // sqlite3_db_readonly gives 1 for a read-only database and -1 for an unknown name, so 0 rules
  // out both.
  EXPECT_EQ(sqlite3_db_readonly(handle, "main"), 0);
  EXPECT_EQ(sqlite3_exec(handle, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLResultOk);
  // The raw handle has no SQLiteDatabase object around it to close it, so the caller does.
  sqlite3_close(handle);
  EXPECT_TRUE(fileExists(path));
}

}  // namespace
}  // namespace kestarinconime
