// SPDX-License-Identifier: Apache-2.0
// The command operations of SQLiteDatabase (commands, pragmas, size queries)
// and SQLiteTransaction, observed through the SQL the connection runs and
// through a second connection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "storage/SQLResult.h"
#include "storage/SQLiteDatabase.h"
#include "storage/SQLiteStatement.h"
#include "storage/SQLiteTransaction.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tests/storage/StorageTestSupport.h"

namespace kestarinconime {
namespace {

using kestarin_test::LogCapture;
using kestarin_test::RawConnection;
using kestarin_test::SqlRecorder;
using kestarin_test::TempDir;
using Statements = std::vector<std::string>;

class SQLiteCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_dir.file("commands.db");
    ASSERT_TRUE(m_database.open(myString(m_path.c_str())));
    ASSERT_TRUE(m_database.executeCommand(myString("CREATE TABLE t (x INTEGER)")));
  }

  // Read as 64 bits: SQLite 3.45 and later answer max_page_count with
  // 4294967294, past an int.
  long long pragma(const char* sql) {
    SQLiteStatement statement(m_database, myString(sql));
    return statement.getColumnInt64(0);
  }

  TempDir m_dir;
  std::string m_path;
  SQLiteDatabase m_database;
};

TEST_F(SQLiteCommandsTest, CommandsAndRowQueries) {
  LogCapture log;
  EXPECT_TRUE(m_database.executeCommand(myString("INSERT INTO t VALUES (1)")));
  EXPECT_FALSE(m_database.executeCommand(myString("SELECT x FROM t")));
  EXPECT_TRUE(m_database.returnsAtLeastOneResult(myString("SELECT x FROM t")));
  EXPECT_FALSE(m_database.returnsAtLeastOneResult(myString("SELECT x FROM t WHERE x = 2")));
  EXPECT_EQ(log.messages(),
            Statements{"SQLiteStatement::executeCommand:step - SELECT x FROM t failed"});
  EXPECT_EQ(sqlite3_next_stmt(m_database.handle(), nullptr), nullptr);  // all finalized
}

// The page size is asked for once per object and then served from the cache,
// also after the file's page size changed and across close and open.
TEST_F(SQLiteCommandsTest, PageSizeIsReadOnceAndCached) {
  SqlRecorder recorder(m_database.handle());
  EXPECT_EQ(m_database.pageSize(), 4096);
  EXPECT_EQ(recorder.statements(), Statements{"PRAGMA page_size"});
  ASSERT_TRUE(m_database.executeCommand(myString("PRAGMA page_size = 8192")));
  m_database.runVacuumCommand();
  EXPECT_EQ(pragma("PRAGMA page_size"), 8192);
  recorder.clear();
  EXPECT_EQ(m_database.pageSize(), 4096);
  EXPECT_TRUE(recorder.statements().empty());
  m_database.close();
  ASSERT_TRUE(m_database.open(myString(m_path.c_str())));
  EXPECT_EQ(m_database.pageSize(), 4096);

  SQLiteDatabase fresh;
  ASSERT_TRUE(fresh.open(myString(m_path.c_str())));
  EXPECT_EQ(fresh.pageSize(), 8192);
}

// Without a connection the read fails, is cached as 0 and not retried.
TEST_F(SQLiteCommandsTest, PageSizeFailureIsCachedAsZero) {
  SQLiteDatabase closed;
  LogCapture log;
  EXPECT_EQ(closed.pageSize(), 0);
  EXPECT_EQ(log.messages().size(), 1u);  // the compile failure
  EXPECT_EQ(closed.freeSpaceSize(), 0);
  EXPECT_EQ(closed.maximumSize(), 0);
  ASSERT_TRUE(closed.open(myString(m_path.c_str())));
  EXPECT_EQ(closed.pageSize(), 0);
  EXPECT_EQ(closed.maximumSize(), 0);
}

TEST_F(SQLiteCommandsTest, SizeQueries) {
  // Fill some pages and free them again.
  ASSERT_TRUE(
      m_database.executeCommand(myString("INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                         "SELECT i + 1 FROM n WHERE i < 5000) "
                                         "SELECT i FROM n")));
  ASSERT_TRUE(m_database.executeCommand(myString("DELETE FROM t")));
  int freePages = pragma("PRAGMA freelist_count");
  ASSERT_GT(freePages, 0);
  EXPECT_EQ(m_database.freeSpaceSize(), 4096LL * freePages);
  EXPECT_EQ(m_database.maximumSize(), 4096LL * pragma("PRAGMA max_page_count"));
  m_database.runVacuumCommand();
  EXPECT_EQ(m_database.freeSpaceSize(), 0);
}

TEST_F(SQLiteCommandsTest, SetMaximumSizeSendsWholePages) {
  // The file has a few pages; limits above that take effect as sent.
  struct Case {
    long long bytes;
    const char* sql;
    long long limitPages;  // what max_page_count reads afterwards
  };
  const Case cases[] = {
      {4096LL * 50 + 4095, "PRAGMA max_page_count = 50", 50},
      {4096LL * 1000, "PRAGMA max_page_count = 1000", 1000},
      // A limit of 0 pages asks SQLite without changing the limit.
      {-1, "PRAGMA max_page_count = 0", 1000},
      {100, "PRAGMA max_page_count = 0", 1000},
      {10000, "PRAGMA max_page_count = 2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    LogCapture log;
    SqlRecorder recorder(m_database.handle());
    m_database.setMaximumSize(c.bytes);
    Statements sent = recorder.statements();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), c.sql);
    EXPECT_TRUE(log.messages().empty());
    // SQLite never sets the limit below the file's current page count.
    int pages = pragma("PRAGMA page_count");
    EXPECT_EQ(pragma("PRAGMA max_page_count"), c.limitPages > pages ? c.limitPages : pages);
  }
}

TEST_F(SQLiteCommandsTest, SetMaximumSizeFailureNamesTheBytes) {
  SQLiteDatabase closed;
  LogCapture log;
  closed.setMaximumSize(-5);
  EXPECT_EQ(log.messages(),
            (Statements{"sqlite3_prepare failed (21)\nPRAGMA page_size\nout of memory",
                        "sqlite3_prepare failed (21)\nPRAGMA max_page_count = 0\nout of memory",
                        "SQLiteStatement::step:No statement - PRAGMA max_page_count = 0",
                        "Failed to set maximum size of database to 0 bytes"}));
  log.clear();
  closed.setMaximumSize(123456789012LL);
  EXPECT_EQ(log.messages().back(), "Failed to set maximum size of database to 123456789012 bytes");
}

TEST_F(SQLiteCommandsTest, SynchronousAndFullsyncPragmas) {
  struct Case {
    SQLiteDatabase::SynchronousPragma mode;
    const char* sql;
    int value;
  };
  const Case cases[] = {{SQLiteDatabase::SyncOff, "PRAGMA synchronous = 0", 0},
                        {SQLiteDatabase::SyncNormal, "PRAGMA synchronous = 1", 1},
                        {SQLiteDatabase::SyncFull, "PRAGMA synchronous = 2", 2}};
  LogCapture log;
  for (const Case& c : cases) {
    SqlRecorder recorder(m_database.handle());
    m_database.setSynchronous(c.mode);
    EXPECT_EQ(recorder.statements(), Statements{c.sql});
    EXPECT_EQ(pragma("PRAGMA synchronous"), c.value);
  }
  SqlRecorder recorder(m_database.handle());
  m_database.setFullsync(true);
  m_database.setFullsync(false);
  EXPECT_EQ(recorder.statements(), (Statements{"PRAGMA fullfsync = 1;", "PRAGMA fullfsync = 0;"}));
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(SQLiteCommandsTest, VacuumInsideTransactionOnlyLogs) {
  ASSERT_TRUE(m_database.executeCommand(myString("BEGIN;")));
  LogCapture log;
  m_database.runVacuumCommand();
  EXPECT_EQ(log.messages(), (Statements{"sqlite3_step failed (1)\nQuery - VACUUM;\nError - cannot "
                                        "VACUUM from within a transaction",
                                        "SQLiteStatement::executeCommand:step - VACUUM; failed"}));
}

// Which SQL each sequence of transaction calls runs, and the state after.
TEST_F(SQLiteCommandsTest, TransactionStates) {
  enum Call { Begin, Commit, Rollback, Stop };
  struct Case {
    const char* name;
    std::vector<Call> calls;
    Statements sql;
    bool activeAfter;
  };
  const Case cases[] = {
      {"commit without begin", {Commit}, {}, false},
      {"rollback without begin", {Rollback}, {}, false},
      {"begin, commit", {Begin, Commit}, {"BEGIN;", "COMMIT;"}, false},
      {"begin twice", {Begin, Begin}, {"BEGIN;"}, true},
      {"begin, rollback, commit", {Begin, Rollback, Commit}, {"BEGIN;", "ROLLBACK;"}, false},
      {"begin, stop", {Begin, Stop}, {"BEGIN;"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SqlRecorder recorder(m_database.handle());
    {
      SQLiteTransaction transaction(m_database);
      EXPECT_FALSE(transaction.isActive());
      for (Call call : c.calls) {
        if (call == Begin) transaction.begin();
        if (call == Commit) transaction.commit();
        if (call == Rollback) transaction.rollback();
        if (call == Stop) transaction.stop();
      }
      EXPECT_EQ(recorder.statements(), c.sql);
      EXPECT_EQ(transaction.isActive(), c.activeAfter);
      EXPECT_EQ(m_database.inTransaction(), c.activeAfter);
      recorder.clear();
    }
    // Destroying a transaction rolls back exactly when it is still active.
    EXPECT_EQ(recorder.statements(), c.activeAfter ? Statements{"ROLLBACK;"} : Statements{});
    EXPECT_FALSE(m_database.inTransaction());
    // stop ended only the object: SQLite's transaction stays open until the
    // connection ends it.
    if (sqlite3_get_autocommit(m_database.handle()) == 0) {
      ASSERT_TRUE(m_database.executeCommand(myString("ROLLBACK;")));
    }
  }
}

TEST_F(SQLiteCommandsTest, CommittedWorkIsVisibleAndRolledBackWorkIsGone) {
  {
    SQLiteTransaction transaction(m_database);
    transaction.begin();
    ASSERT_TRUE(m_database.executeCommand(myString("INSERT INTO t VALUES (1)")));
    transaction.commit();
  }
  {
    SQLiteTransaction transaction(m_database);
    transaction.begin();
    ASSERT_TRUE(m_database.executeCommand(myString("INSERT INTO t VALUES (2)")));
  }  // rolled back here
  RawConnection other(m_path);
  EXPECT_EQ(other.column("SELECT x FROM t"), Statements{"1"});
}

// A "BEGIN;" that fails leaves the transaction inactive; its commit and its
// destruction run no SQL.
TEST_F(SQLiteCommandsTest, FailedBeginLeavesTransactionInactive) {
  ASSERT_TRUE(m_database.executeCommand(myString("BEGIN;")));
  LogCapture log;
  SqlRecorder recorder(m_database.handle());
  {
    SQLiteTransaction transaction(m_database);
    transaction.begin();
    EXPECT_FALSE(transaction.isActive());
    EXPECT_FALSE(m_database.inTransaction());
    transaction.commit();
  }
  EXPECT_EQ(recorder.statements(), Statements{"BEGIN;"});
  EXPECT_EQ(
      log.messages(),
      (Statements{
          "sqlite3_step failed (1)\nQuery - BEGIN;\nError - cannot start a transaction within a "
          "transaction",
          "SQLiteStatement::executeCommand:step - BEGIN; failed"}));
}

// A "COMMIT;" that fails still ends the object's transaction.
TEST_F(SQLiteCommandsTest, FailedCommitStillEndsTransaction) {
  SQLiteTransaction transaction(m_database);
  transaction.begin();
  ASSERT_TRUE(transaction.isActive());
  ASSERT_TRUE(m_database.executeCommand(myString("COMMIT;")));  // behind its back
  LogCapture log;
  SqlRecorder recorder(m_database.handle());
  transaction.commit();
  EXPECT_FALSE(transaction.isActive());
  EXPECT_FALSE(m_database.inTransaction());
  EXPECT_EQ(recorder.statements(), Statements{"COMMIT;"});
  EXPECT_EQ(log.messages().size(), 2u);
}

}  // namespace
}  // namespace kestarinconime
