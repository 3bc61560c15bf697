// SPDX-License-Identifier: Apache-2.0
// The SQLite compiled into a phone build keeps its temporary data in memory:
// an app has no writable /tmp, and the index that ContextDB adds to a
// populated file is sorted in temporary storage. Here every temporary
// directory is refused through the unix VFS's own system call hook, as on a
// phone, and the index must still be built. Built with the amalgamation only
// (KESTARIN_DEVICE_LINKAGE); a SQLite that spills to temporary files fails it.
#include <errno.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "storage/ContextDB.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tests/storage/StorageTestSupport.h"

namespace kestarinconime {
namespace {

using kestarin_test::LogCapture;
using kestarin_test::RawConnection;
using kestarin_test::TempDir;
using Lines = std::vector<std::string>;

// SQLite asks for W_OK | X_OK of each candidate temporary directory and of
// nothing else; refusing exactly that leaves no directory usable.
int accessWithoutTempDirs(const char* path, int mode) {
  if (mode == (W_OK | X_OK)) {
    errno = EACCES;
    return -1;
  }
  return access(path, mode);
}

// Puts the hook on the default VFS for the life of the object.
class NoTempDirectory {
 public:
  NoTempDirectory() : m_vfs(sqlite3_vfs_find(nullptr)) {
    m_installed = m_vfs->xSetSystemCall != nullptr &&
                  m_vfs->xSetSystemCall(
                      m_vfs, "access",
                      reinterpret_cast<sqlite3_syscall_ptr>(accessWithoutTempDirs)) == SQLITE_OK;
  }
  ~NoTempDirectory() {
    if (m_installed) m_vfs->xSetSystemCall(m_vfs, "access", nullptr);
  }
  NoTempDirectory(const NoTempDirectory&) = delete;
  NoTempDirectory& operator=(const NoTempDirectory&) = delete;
  bool installed() const { return m_installed; }

 private:
  sqlite3_vfs* m_vfs;
  bool m_installed;
};

class RowCount : public ContextDB::RowSink {
 public:
  bool take(const ContextDB::Row&) override {
    ++count;
    return true;
  }
  int count = 0;
};

const char kCreateTable[] =
    "CREATE TABLE wordpairs (_id INTEGER PRIMARY KEY NOT NULL, word1 TEXT NOT NULL, word2 TEXT NOT "
    "NULL, "
    "frequency INTEGER NOT NULL, recency INTEGER NOT NULL)";
// Enough pairs that their index keys (about 8 MB) pass the sorter's memory
// threshold of a few MB, past which a SQLite with temporary files writes the
// sorted runs to one.
const int kRows = 80000;

TEST(TempStoreTest, CompiledWithTemporaryDataInMemory) {
  EXPECT_EQ(sqlite3_compileoption_used("TEMP_STORE=3"), 1);
}

TEST(TempStoreTest, IndexIsBuiltOnPopulatedFileWithoutTempDirectory) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  {
    // A file as an older build left it: many pairs and no index.
    RawConnection older(path);
    ASSERT_EQ(older.exec(kCreateTable), SQLITE_OK);
    ASSERT_EQ(
        older.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(kRows) +
                   ") INSERT INTO wordpairs (word1, word2, frequency, recency) "
                   "SELECT printf('%050d', i), printf('%050d', i * 7919 % " +
                   std::to_string(kRows) + "), 1, 7 FROM n"),
        SQLITE_OK);
  }
  ContextDB db;
  myString p(path.c_str());
  db.setDatabasePath(p);
  RowCount rows;
  LogCapture log;
  {
    NoTempDirectory noTemp;
    ASSERT_TRUE(noTemp.installed());
    EXPECT_EQ(db.readFromDB(rows), 0);
  }
  EXPECT_EQ(rows.count, kRows);
  EXPECT_FALSE(log.contains("ContextDB::readFromDB:index not created"));
  RawConnection reader(path);
  EXPECT_EQ(reader.column("SELECT name FROM sqlite_master WHERE type = 'index'"),
            Lines{"wordpairs_word1_word2"});
  EXPECT_EQ(reader.column("PRAGMA integrity_check"), Lines{"ok"});
}

}  // namespace
}  // namespace kestarinconime
