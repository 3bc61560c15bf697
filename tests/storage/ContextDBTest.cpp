// SPDX-License-Identifier: Apache-2.0
// ContextDB on real database files: creating the table, reading pairs back as
// plain rows, Arabic words stored as Unicode text (checked with the sqlite3
// command-line program), a file locked by another connection, a file that is
// not a database, and an update of a pair whose earlier write failed.
#include "storage/ContextDB.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tests/storage/StorageTestSupport.h"

namespace kestarinconime {
namespace {

using kestarin_test::LogCapture;
using kestarin_test::RawConnection;
using kestarin_test::sqliteCli;
using kestarin_test::TempDir;
using Lines = std::vector<std::string>;

const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS wordpairs (_id INTEGER PRIMARY KEY NOT NULL, word1 TEXT NOT NULL, "
    "word2 "
    "TEXT NOT NULL, frequency INTEGER NOT NULL, recency INTEGER NOT NULL)";
const char kUpdate[] = "UPDATE wordpairs set frequency=?, recency=? WHERE word1=? AND word2=?";
const char kInsert[] =
    "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES (?, ?, ?, ?)";

// "الكتاب" and "جديد": Windows-1256 bytes and UTF-8.
const char kBookAnsi[] = "\xC7\xE1\xDF\xCA\xC7\xC8";
const char kNewAnsi[] = "\xCC\xCF\xED\xCF";
const char kBookUtf8[] = u8"الكتاب";
const char kNewUtf8[] = u8"جديد";

// A row as read: the words' bytes and the numbers.
struct Item {
  std::string word1;
  std::string word2;
  int frequency;
  int recency;
  bool operator==(const Item& o) const {
    return word1 == o.word1 && word2 == o.word2 && frequency == o.frequency && recency == o.recency;
  }
};

std::ostream& operator<<(std::ostream& os, const Item& item) {
  return os << "{" << item.word1 << ", " << item.word2 << ", " << item.frequency << ", "
            << item.recency << "}";
}

// Collects the rows handed over; refuses the row after `limit` rows taken
// (-1: none), as a sink out of memory would.
class Rows : public ContextDB::RowSink {
 public:
  explicit Rows(int limit = -1) : m_limit(limit) {}
  bool take(const ContextDB::Row& row) override {
    if (m_limit >= 0 && static_cast<int>(rows.size()) == m_limit) return false;
    rows.push_back({std::string(row.word1, row.length1), std::string(row.word2, row.length2),
                    row.frequency, row.recency});
    return true;
  }
  std::vector<Item> rows;

 private:
  int m_limit;
};

// A ContextDB over one file of a fresh directory.
class ContextDBTest : public ::testing::Test {
 protected:
  void SetUp() override { usePath(m_dir.file("pairs.db")); }

  void usePath(const std::string& path) {
    m_path = path;
    myString p(path.c_str());
    m_db.setDatabasePath(p);
  }

  // The rows read; result is what readFromDB must return (0: every row
  // read, -1: the read failed).
  std::vector<Item> read(int result = 0) {
    Rows rows;
    EXPECT_EQ(m_db.readFromDB(rows), result);
    return rows.rows;
  }

  void write(const char* w1, const char* w2, int frequency, int recency, bool isUpdate) {
    m_db.writeToDB(myString(w1), myString(w2), frequency, recency, isUpdate);
  }

  // The file as older code left it: the table with the pair ab, cd (1, 7)
  // and no index, then extraSql.
  void writeOlderFile(const std::string& extraSql) {
    RawConnection older(m_path);
    ASSERT_EQ(
        older.exec(
            std::string(kCreateTable) +
            "; INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES ('ab', 'cd', 1, 7)" +
            extraSql),
        SQLITE_OK);
  }

  // The detail lines of EXPLAIN QUERY PLAN for an update of the pair ab, cd.
  static Lines updatePlan(RawConnection& connection) {
    Lines details;
    sqlite3_stmt* plan = nullptr;
    const char sql[] =
        "EXPLAIN QUERY PLAN UPDATE wordpairs set frequency=1, recency=2 WHERE word1='ab' AND "
        "word2='cd'";
    if (sqlite3_prepare_v2(connection.handle(), sql, -1, &plan, nullptr) != SQLITE_OK)
      return {"ERROR"};
    while (sqlite3_step(plan) == SQLITE_ROW)
      details.push_back(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    return details;
  }

  TempDir m_dir;
  std::string m_path;
  ContextDB m_db;
};

TEST_F(ContextDBTest, FirstReadCreatesFileWithEmptyTable) {
  LogCapture log;
  EXPECT_TRUE(read().empty());
  EXPECT_TRUE(log.messages().empty());
  RawConnection other(m_path);
  EXPECT_EQ(other.column("SELECT sql FROM sqlite_master WHERE name = 'wordpairs'"),
            Lines{std::string(kCreateTable).substr(0, 13) + std::string(kCreateTable).substr(27)});
  EXPECT_EQ(other.column("SELECT count(*) FROM wordpairs"), Lines{"0"});
  EXPECT_EQ(other.column("PRAGMA encoding"), Lines{"UTF-8"});
}

// A file made by older code (the table only, with rows) gains the pair index
// when it is read, and the update then searches it instead of scanning the
// table; the rows read are the same, and reading again changes nothing.
TEST_F(ContextDBTest, ReadingAddsThePairIndexThatTheUpdateUses) {
  writeOlderFile("");
  {
    RawConnection other(m_path);
    EXPECT_EQ(updatePlan(other), Lines{"SCAN wordpairs"});
  }
  LogCapture log;
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 1, 7}}));
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 1, 7}}));
  EXPECT_TRUE(log.messages().empty());
  RawConnection other(m_path);
  EXPECT_EQ(other.column("SELECT sql FROM sqlite_master WHERE type = 'index'"),
            Lines{"CREATE INDEX wordpairs_word1_word2 ON wordpairs (word1, word2)"});
  EXPECT_EQ(updatePlan(other),
            Lines{"SEARCH wordpairs USING INDEX wordpairs_word1_word2 (word1=? AND word2=?)"});
  bool ok = false;
  EXPECT_EQ(sqliteCli(m_path, "SELECT word1, word2 FROM wordpairs", ok), "ab|cd\n");
  EXPECT_TRUE(ok) << "the file stays readable by any SQLite reader";
}

// A file in which the index cannot be made (here its name is taken by a
// table of another program) is read all the same, with one line saying so.
TEST_F(ContextDBTest, FileWithoutRoomForTheIndexIsStillRead) {
  writeOlderFile("; CREATE TABLE wordpairs_word1_word2 (x)");
  LogCapture log;
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 1, 7}}));
  ASSERT_FALSE(log.messages().empty());
  EXPECT_EQ(log.messages().back(), "ContextDB::readFromDB:index not created");
}

TEST_F(ContextDBTest, InsertedPairReadsBackAsItsRow) {
  read();
  LogCapture log;
  write("ab", "cd", 1, 7, false);
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 1, 7}}));
  EXPECT_TRUE(log.messages().empty());
  RawConnection other(m_path);
  EXPECT_EQ(
      other.column(
          "SELECT word1 || '|' || word2 || '|' || frequency || '|' || recency FROM wordpairs"),
      Lines{"ab|cd|1|7"});
}

// Every row is handed over in the table's order, duplicates and empty words
// included; a sink that refuses a row ends the read as failed, with the rows
// before it handed over and no row after it.
TEST_F(ContextDBTest, RowsComeInTableOrderUntilTheSinkRefusesOne) {
  read();
  write("ab", "cd", 1, 7, false);
  write("ab", "cd", 1, 8, false);
  write("", "cd", 3, 1, false);
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 1, 7}, {"ab", "cd", 1, 8}, {"", "cd", 3, 1}}));
  Rows two(2);
  EXPECT_EQ(m_db.readFromDB(two), -1);
  EXPECT_EQ(two.rows, (std::vector<Item>{{"ab", "cd", 1, 7}, {"ab", "cd", 1, 8}}));
}

// Words up to 128 letters load; a row with a longer first or second word
// (up to a megabyte of it) is skipped with one line naming its row, and the
// rows after it still load.
TEST_F(ContextDBTest, RowsWithWordsLongerThan128LettersAreSkipped) {
  read();
  const std::string longest(128, 'l');
  {
    RawConnection other(m_path);
    ASSERT_EQ(other.exec("INSERT INTO wordpairs (_id, word1, word2, frequency, recency) VALUES "
                         "(1, 'a', 'b', 2, 3), (2, '" + longest + "', 'c', 1, 1), "
                         "(3, '" + longest + "x', 'd', 1, 1), (4, 'e', '" + longest + "y', 1, 1), "
                         "(5, 'f', printf('%.*c', 1000000, 'z'), 1, 1), (6, 'g', 'h', 4, 5)"),
              SQLITE_OK);
  }
  LogCapture log;
  EXPECT_EQ(read(), (std::vector<Item>{{"a", "b", 2, 3}, {longest, "c", 1, 1}, {"g", "h", 4, 5}}));
  EXPECT_EQ(log.messages(),
            (Lines{"ContextDB::readFromDB:row 3 skipped: a word longer than 128 letters",
                   "ContextDB::readFromDB:row 4 skipped: a word longer than 128 letters",
                   "ContextDB::readFromDB:row 5 skipped: a word longer than 128 letters"}));
}

// A file that another connection holds locked past the busy timeout is not
// read: the result says so, and no row is handed over.
TEST_F(ContextDBTest, ReadOfAFileLockedPastTheBusyTimeoutFails) {
  read();
  write("ab", "cd", 1, 7, false);
  RawConnection other(m_path);
  ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  LogCapture log;
  EXPECT_TRUE(read(-1).empty());
  EXPECT_FALSE(log.messages().empty());
  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 1, 7}}));
}

// A frequency comes back brought into 0..65535 (a row of other software may
// hold anything), the recency as stored, also beyond 16 bits and negative:
// what of it fits in a word-pair value is WordPair's business.
TEST_F(ContextDBTest, FrequenciesComeBackWithin16BitsAndRecenciesAsStored) {
  read();
  write("a", "b", 65536, 1, false);
  write("c", "d", 2, 0x18001, false);
  write("e", "f", 1, -1, false);
  write("g", "h", -1, 4, false);
  write("i", "j", 65535, 5, false);
  EXPECT_EQ(read(), (std::vector<Item>{{"a", "b", 65535, 1},
                                       {"c", "d", 2, 0x18001},
                                       {"e", "f", 1, -1},
                                       {"g", "h", 0, 4},
                                       {"i", "j", 65535, 5}}));
}

TEST_F(ContextDBTest, UpdateRewritesEveryRowOfThePair) {
  read();
  write("ab", "cd", 1, 7, false);
  write("ab", "cd", 1, 7, false);
  write("xy", "zz", 1, 7, false);
  LogCapture log;
  write("ab", "cd", 2, 9, true);
  EXPECT_EQ(read(),
            (std::vector<Item>{{"ab", "cd", 2, 9}, {"ab", "cd", 2, 9}, {"xy", "zz", 1, 7}}));
  EXPECT_TRUE(log.messages().empty());
}

// An update of a pair that has no row inserts it, with the numbers given.
TEST_F(ContextDBTest, UpdateOfPairWithoutRowInsertsIt) {
  read();
  write("xy", "zz", 1, 7, false);
  LogCapture log;
  write("ab", "cd", 2, 9, true);
  EXPECT_EQ(read(), (std::vector<Item>{{"xy", "zz", 1, 7}, {"ab", "cd", 2, 9}}));
  EXPECT_TRUE(log.messages().empty());
  write("ab", "cd", 3, 3, true);  // now a plain update: still one row
  EXPECT_EQ(read(), (std::vector<Item>{{"xy", "zz", 1, 7}, {"ab", "cd", 3, 3}}));
}

TEST_F(ContextDBTest, WriteWithoutTableLogsAndWritesNothing) {
  struct Case {
    bool isUpdate;
    const char* sql;
  };
  for (const Case& c : {Case{false, kInsert}, Case{true, kUpdate}}) {
    SCOPED_TRACE(c.sql);
    LogCapture log;
    write("ab", "cd", 1, 7, c.isUpdate);
    EXPECT_EQ(log.messages(), (Lines{std::string("sqlite3_prepare failed (1)\n") + c.sql +
                                         "\nno such table: wordpairs",
                                     "ContextDB::writeToDB:statement.prepare:failed"}));
  }
  RawConnection other(m_path);
  EXPECT_EQ(other.column("SELECT count(*) FROM sqlite_master"), Lines{"0"});
}

TEST_F(ContextDBTest, MissingDirectoryLogsReasonAndHandsOverNothing) {
  std::string path = m_dir.file("missing/pairs.db");
  usePath(path);
  LogCapture log;
  EXPECT_TRUE(read(-1).empty());
  const std::string openFailure =
      "SQLite database failed to load from " + path + "\nCause - unable to open database file";
  EXPECT_EQ(log.messages(),
            (Lines{openFailure, "ContextDB::readFromDB:SQLite not opened " + path}));
  log.clear();
  write("ab", "cd", 1, 7, false);
  EXPECT_EQ(log.messages(), Lines{openFailure});
}

// The words are Unicode Arabic text in the file: an independent reader (the
// sqlite3 program) sees the Arabic letters, and reading them back gives the
// same Windows-1256 bytes.
TEST_F(ContextDBTest, ArabicPairIsStoredAsUnicodeText) {
  read();
  write(kBookAnsi, kNewAnsi, 1, 7, false);
  bool ok = false;
  std::string out = sqliteCli(
      m_path, "SELECT word1, word2, typeof(word1), length(word1), hex(word2) FROM wordpairs;", ok);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(out, std::string(kBookUtf8) + "|" + kNewUtf8 + "|text|6|D8ACD8AFD98AD8AF\n");
  out = sqliteCli(
      m_path, std::string("SELECT count(*) FROM wordpairs WHERE word1 = '") + kBookUtf8 + "';", ok);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(out, "1\n");
  EXPECT_EQ(read(), (std::vector<Item>{{kBookAnsi, kNewAnsi, 1, 7}}));
}

// A row written by another program in Unicode comes back as code page bytes.
TEST_F(ContextDBTest, UnicodeRowWrittenByOtherProgramReadsAsCodePageBytes) {
  read();
  bool ok = false;
  std::string out =
      sqliteCli(m_path,
                std::string("INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES ('") +
                    kNewUtf8 + "', 'x', 4, 2);",
                ok);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(read(), (std::vector<Item>{{kNewAnsi, "x", 4, 2}}));
}

// Words reach SQLite only as bound parameters: quotes and SQL in them are
// stored as they are.
TEST_F(ContextDBTest, WordsAreBoundNotSpliced) {
  read();
  write("a'b", "c\"; DROP TABLE wordpairs; --", 1, 1, false);
  write("a'b", "c\"; DROP TABLE wordpairs; --", 2, 2, true);
  EXPECT_EQ(read(), (std::vector<Item>{{"a'b", "c\"; DROP TABLE wordpairs; --", 2, 2}}));
}

// Another connection holds the write lock: the write waits for the busy
// timeout, fails, logs and rolls back; what was committed before stays, and
// the file is usable again once the lock is gone.
TEST_F(ContextDBTest, LockedFileMakesWriteWaitFailAndRollBack) {
  read();
  write("ab", "cd", 1, 7, false);
  RawConnection other(m_path);
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE;"), SQLITE_OK);
  LogCapture log;
  auto start = std::chrono::steady_clock::now();
  write("ef", "gh", 1, 8, false);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited.count(), 950);
  EXPECT_LT(waited.count(), 10000);
  EXPECT_EQ(log.messages(),
            (Lines{std::string("sqlite3_step failed (5)\nQuery - ") + kInsert +
                       "\nError - database is locked",
                   std::string("SQLiteStatement::executeCommand:step - ") + kInsert + " failed",
                   "ContextDB::writeToDB:statement.executeCommand:failed"}));
  ASSERT_EQ(other.exec("ROLLBACK;"), SQLITE_OK);
  // The failed write left no transaction or lock behind.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE;"), SQLITE_OK);
  ASSERT_EQ(other.exec("COMMIT;"), SQLITE_OK);
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 1, 7}}));
  write("ef", "gh", 1, 9, false);
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 1, 7}, {"ef", "gh", 1, 9}}));
}

// A pair whose first write failed is counted by the dictionary, which then
// sends its next learning as an update. That update must bring the pair to
// the file with its full count.
TEST_F(ContextDBTest, PairLostToLockedWriteReachesFileOnNextUpdate) {
  read();
  {
    RawConnection other(m_path);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE;"), SQLITE_OK);
    LogCapture log;
    write("ab", "cd", 1, 7, false);
    ASSERT_EQ(log.messages().back(), "ContextDB::writeToDB:statement.executeCommand:failed");
    ASSERT_EQ(other.exec("ROLLBACK;"), SQLITE_OK);
  }
  EXPECT_TRUE(read().empty());
  LogCapture log;
  write("ab", "cd", 2, 9, true);
  EXPECT_TRUE(log.messages().empty());
  ContextDB reopened;
  myString p(m_path.c_str());
  reopened.setDatabasePath(p);
  Rows rows;
  reopened.readFromDB(rows);
  EXPECT_EQ(rows.rows, (std::vector<Item>{{"ab", "cd", 2, 9}}));
}

// A file that is not a database: reading gives nothing and logs, writing
// logs, and the file is left exactly as it was.
TEST_F(ContextDBTest, FileThatIsNotADatabase) {
  std::string text;
  for (int i = 0; i < 64; ++i) text += "this is a plain text file, not a database\n";
  { std::ofstream(m_path, std::ios::binary) << text; }
  LogCapture log;
  EXPECT_TRUE(read(-1).empty());
  EXPECT_EQ(log.messages(), (Lines{std::string("sqlite3_prepare failed (26)\n") + kCreateTable +
                                       "\nfile is not a database",
                                   "ContextDB::readFromDB:executeCommand:failed"}));
  log.clear();
  write("ab", "cd", 1, 7, true);
  EXPECT_EQ(log.messages(), (Lines{std::string("sqlite3_prepare failed (26)\n") + kUpdate +
                                       "\nfile is not a database",
                                   "ContextDB::writeToDB:statement.prepare:failed"}));
  std::stringstream after;
  after << std::ifstream(m_path, std::ios::binary).rdbuf();
  EXPECT_EQ(after.str(), text);
}

// A damaged page in the middle of the table ends the read with the step's
// log line and a failed result; the rows read before it have been handed
// over, and nothing crashes.
TEST_F(ContextDBTest, DamagedPageEndsReadKeepingEarlierPairs) {
  // The table as older code left it, without the pair index, so that its
  // last page is a leaf of the table.
  const int kRows = 400;
  {
    RawConnection other(m_path);
    ASSERT_EQ(other.exec(kCreateTable), SQLITE_OK);
    ASSERT_EQ(
        other.exec("INSERT INTO wordpairs (word1, word2, frequency, recency) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(kRows) +
                   ") SELECT printf('w%04d', i), printf('%0100d', i), i, 1 FROM n"),
        SQLITE_OK);
  }
  // Overwrite the file's last page, a leaf holding the last rows.
  std::fstream file(m_path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  std::streamoff size = file.tellg();
  ASSERT_GT(size, 4096 * 4);
  file.seekp(size - 4096);
  std::string garbage(4096, '\xFF');
  file.write(garbage.data(), garbage.size());
  file.close();

  LogCapture log;
  std::vector<Item> items = read(-1);
  ASSERT_GT(items.size(), 0u);
  ASSERT_LT(items.size(), static_cast<size_t>(kRows));
  EXPECT_EQ(items[0], (Item{"w0001", std::string(99, '0') + "1", 1, 1}));
  // Making the index reads the whole table and meets the damage first.
  const std::string index =
      "CREATE INDEX IF NOT EXISTS wordpairs_word1_word2 ON wordpairs (word1, word2)";
  EXPECT_EQ(log.messages(), (Lines{"sqlite3_step failed (11)\nQuery - " + index +
                                       "\nError - database disk image is malformed",
                                   "SQLiteStatement::executeCommand:step - " + index + " failed",
                                   "ContextDB::readFromDB:index not created",
                                   "sqlite3_step failed (11)\nQuery - SELECT * FROM wordpairs\n"
                                   "Error - database disk image is malformed",
                                   "ContextDB::readFromDB:statement.step:failed"}));
}

// A file whose `wordpairs` is a view over a missing table: the create is a
// no-op, the select does not compile, and writes do not compile either.
TEST_F(ContextDBTest, SelectThatDoesNotCompileHandsOverNothing) {
  {
    RawConnection other(m_path);
    ASSERT_EQ(other.exec("CREATE VIEW wordpairs AS SELECT * FROM gone"), SQLITE_OK);
  }
  LogCapture log;
  EXPECT_TRUE(read(-1).empty());
  EXPECT_EQ(log.messages(),
            (Lines{"sqlite3_prepare failed (1)\n"
                   "CREATE INDEX IF NOT EXISTS wordpairs_word1_word2 ON wordpairs (word1, word2)\n"
                   "views may not be indexed",
                   "ContextDB::readFromDB:index not created",
                   "sqlite3_prepare failed (1)\nSELECT * FROM wordpairs\nno such table: main.gone",
                   "ContextDB::readFromDB:statement.prepare:failed"}));
  log.clear();
  write("ab", "cd", 1, 7, false);
  EXPECT_EQ(log.messages(), (Lines{std::string("sqlite3_prepare failed (1)\n") + kInsert +
                                       "\nno such table: main.gone",
                                   "ContextDB::writeToDB:statement.prepare:failed"}));
}

// Another connection in the middle of a read keeps the write from
// committing: the COMMIT waits for the busy timeout and fails, the pair does
// not reach the file, and its next learning (an update) writes it in full.
TEST_F(ContextDBTest, ReaderKeepsCommitFromFinishingUntilNextUpdate) {
  read();
  RawConnection reader(m_path);
  ASSERT_EQ(reader.exec("BEGIN;"), SQLITE_OK);
  ASSERT_EQ(reader.column("SELECT count(*) FROM wordpairs"), Lines{"0"});
  LogCapture log;
  write("ab", "cd", 1, 7, false);
  EXPECT_EQ(log.messages(),
            (Lines{"sqlite3_step failed (5)\nQuery - COMMIT;\nError - database is locked",
                   "SQLiteStatement::executeCommand:step - COMMIT; failed"}));
  ASSERT_EQ(reader.exec("COMMIT;"), SQLITE_OK);
  EXPECT_TRUE(read().empty());
  write("ab", "cd", 2, 9, true);
  EXPECT_EQ(read(), (std::vector<Item>{{"ab", "cd", 2, 9}}));
}

}  // namespace
}  // namespace kestarinconime
