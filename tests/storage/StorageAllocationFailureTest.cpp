// SPDX-License-Identifier: Apache-2.0
// The storage layer when the engine's own allocations fail (SQLite's are not
// touched): a wide text copy that cannot be made, and a blob vector that
// cannot be given room.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "storage/ContextDB.h"
#include "storage/SQLResult.h"
#include "storage/SQLiteDatabase.h"
#include "storage/SQLiteStatement.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/FailingAllocator.h"
#include "tests/storage/StorageTestSupport.h"

namespace kestarinconime {
namespace {

using kestarin_test::AllocationFailure;
using kestarin_test::kMalloc;
using kestarin_test::kNewArray;
using kestarin_test::LogCapture;
using kestarin_test::RawConnection;
using kestarin_test::TempDir;
using Lines = std::vector<std::string>;

// The UTF-16 copy of a 6-byte word takes (6 + 1) x 2 bytes.
const size_t kWideCopyOfSixBytes = 14;

// A wide copy that cannot be made is reported as out of memory, not as
// success, and leaves the parameter unbound (NULL).
TEST(StorageAllocationFailureTest, BindTextWReportsFailedWideCopy) {
  TempDir dir;
  SQLiteDatabase database;
  ASSERT_TRUE(database.open(myString(dir.file("a.db").c_str())));
  ASSERT_TRUE(database.executeCommand(myString("CREATE TABLE t (v)")));
  SQLiteStatement insert(database, myString("INSERT INTO t VALUES (?)"));
  ASSERT_EQ(insert.prepare(), SQLResultOk);
  myString word("abcdef");
  {
    AllocationFailure failure(kMalloc, 1, kWideCopyOfSixBytes);
    EXPECT_EQ(insert.bindTextW(1, word), SQLResultNoMem);
    EXPECT_EQ(failure.failures(), 1);
  }
  EXPECT_EQ(word.m_wideData, nullptr);
  EXPECT_TRUE(insert.executeCommand());
  RawConnection other(dir.file("a.db"));
  EXPECT_EQ(other.column("SELECT quote(v) FROM t"), Lines{"NULL"});
}

// The unbound word makes the row break the table's NOT NULL rule: the write
// fails, is logged and rolled back, and nothing reaches the file.
TEST(StorageAllocationFailureTest, WriteWithFailedWideCopyWritesNothing) {
  TempDir dir;
  ContextDB db;
  myString path(dir.file("pairs.db").c_str());
  db.setDatabasePath(path);
  // Counts the rows handed over.
  struct RowCount : ContextDB::RowSink {
    int rows = 0;
    bool take(const ContextDB::Row&) override {
      rows++;
      return true;
    }
  } items;
  db.readFromDB(items);
  const std::string insert =
      "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES (?, ?, ?, ?)";
  LogCapture log;
  {
    AllocationFailure failure(kMalloc, 1, kWideCopyOfSixBytes);
    db.writeToDB(myString("abcdef"), myString("xy"), 1, 7, false);
    EXPECT_EQ(failure.failures(), 1);
  }
  EXPECT_EQ(log.messages(), (Lines{"sqlite3_step failed (19)\nQuery - " + insert +
                                       "\nError - NOT NULL constraint failed: wordpairs.word1",
                                   "SQLiteStatement::executeCommand:step - " + insert + " failed",
                                   "ContextDB::writeToDB:statement.executeCommand:failed"}));
  EXPECT_EQ(db.readFromDB(items), 0);
  EXPECT_EQ(items.rows, 0);
}

TEST(StorageAllocationFailureTest, BlobVectorWithoutRoomGetsNoBytes) {
  TempDir dir;
  SQLiteDatabase database;
  ASSERT_TRUE(database.open(myString(dir.file("b.db").c_str())));
  SQLiteStatement statement(database, myString("SELECT x'0102030405'"));
  Vector<char> out;
  out.resize(8);  // a block that must go
  LogCapture log;
  {
    AllocationFailure failure(kNewArray, 1, 5);
    statement.getColumnBlobAsVector(0, out);
    EXPECT_EQ(failure.failures(), 1);
  }
  EXPECT_EQ(out.m_count, 0u);
  EXPECT_EQ(out.m_capacity, 0u);
  EXPECT_EQ(log.messages(), Lines{"vector::resize Failed allocating 5 bytes"});
}

}  // namespace
}  // namespace kestarinconime
