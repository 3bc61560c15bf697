// SPDX-License-Identifier: Apache-2.0
// SQLiteStatement and SQLValue on a real database file: the first-row rule,
// running commands, binding (wide Arabic text included), the column getters,
// the collecting family and the blob readers.
#include "storage/SQLiteStatement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/SQLResult.h"
#include "storage/SQLValue.h"
#include "storage/SQLiteDatabase.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tests/storage/StorageTestSupport.h"

namespace kestarinconime {
namespace {

using kestarin_test::bytesOf;
using kestarin_test::LogCapture;
using kestarin_test::TempDir;

// "الكتاب" as Windows-1256 bytes and as UTF-8.
const char kBookAnsi[] = "\xC7\xE1\xDF\xCA\xC7\xC8";
// Each of the six letters takes two bytes in UTF-8, so this is twelve bytes long against six for
// the Windows-1256 form.
const char kBookUtf8[] = u8"الكتاب";

// The tests address columns by their position here: i is 0, r is 1, t is 2, b is 3 and n is 4,
// which makes 5 the first index out of range. The ORDER BY fixes which row counts as first.
const char kCellsQuery[] = "SELECT i, r, t, b, n FROM cells ORDER BY rowid";

// A database with a table of three rows holding one column of each type.
class SQLiteStatementTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on these rows.
  // Row 2 holds an empty blob, which SQLite keeps distinct from the NULL in column n. The column
  // of `bound` has no declared type, so SQLite stores what is bound without converting it, and
  // typeof() shows the type the bind call chose.
  void SetUp() override {
    ASSERT_TRUE(m_database.open(myString(m_dir.file("cells.db").c_str())));
    ASSERT_TRUE(run("CREATE TABLE cells (i INTEGER, r REAL, t TEXT, b BLOB, n)"));
    ASSERT_TRUE(run("INSERT INTO cells VALUES (1, 1.5, 'one', x'0102030405', NULL)"));
    ASSERT_TRUE(run("INSERT INTO cells VALUES (2, 2.5, 'two', x'', NULL)"));
    ASSERT_TRUE(run("INSERT INTO cells VALUES (3, 3.5, 'three', x'AABB', NULL)"));
    ASSERT_TRUE(run("CREATE TABLE bound (v)"));
  }

  bool run(const char* sql) { return m_database.executeCommand(myString(sql)); }

  // typeof(v) and quote(v) of every row of the table `bound`.
  std::vector<std::string> boundRows() {
    std::vector<std::string> rows;
    // typeof separates values that would print alike, and quote makes NULL, empty text and blobs
    // visible. A bound 42 comes out as "integer:42" and an empty string as "text:''".
    SQLiteStatement select(m_database, myString("SELECT typeof(v) || ':' || quote(v) FROM bound"));
    Vector<myString> texts;
    // This has to be an EXPECT, because the fatal ASSERT macros return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_TRUE(select.returnTextResults(0, texts));
    for (unsigned int i = 0; i < texts.m_count; ++i) rows.push_back(bytesOf(texts[i]));
    return rows;
  }

  // Members are destroyed in reverse order, so the database object goes before the directory that
  // holds its file. Keep m_dir declared first.
  TempDir m_dir;
  SQLiteDatabase m_database;
};

// What a getter read, as text, so that all getters fit one table.
struct Getter {
  const char* name;
  std::function<std::string(SQLiteStatement&, int)> read;
  std::string empty;  // the rendering of the getter's empty value
};

// Numbers are rendered by std::to_string with six decimals, so 1 becomes "number:1.000000". A type
// that is neither number nor text shows as its bare code, as in "type:0" for kNone.
std::string renderValue(const SQLValue& v) {
  if (v.m_type == SQLValue::kNumber) return "number:" + std::to_string(v.number());
  if (v.m_type == SQLValue::kText) return "text:" + bytesOf(v.get_string());
  return "type:" + std::to_string(v.m_type);
}

// The result is the byte count, a colon and each byte in decimal, for example "5:1,2,3,4,5,". The
// cast keeps bytes from 0x80 up positive where char is signed: 0xAA prints as 170, not -86.
std::string renderBlob(const Vector<char>& v) {
  std::string out = std::to_string(v.m_count) + ":";
  for (unsigned int i = 0; i < v.m_count; ++i)
    out += std::to_string(static_cast<unsigned char>(v.m_elements[i])) + ",";
  return out;
}

// The list is built on the first call and shared afterwards.
// GettersCompileAndStepToFirstRowThemselves pairs its expected values with these entries by index,
// so a getter added or moved here needs the same change there.
const std::vector<Getter>& getters() {
  static const std::vector<Getter> all = {
      {"getColumnInt", [](SQLiteStatement& s, int c) { return std::to_string(s.getColumnInt(c)); },
       "0"},
      {"getColumnInt64",
       [](SQLiteStatement& s, int c) { return std::to_string(s.getColumnInt64(c)); }, "0"},
      {"getColumnDouble",
       [](SQLiteStatement& s, int c) { return std::to_string(s.getColumnDouble(c)); },
       std::to_string(0.0)},
      {"getColumnText", [](SQLiteStatement& s, int c) { return bytesOf(s.getColumnText(c)); }, ""},
      {"getColumnTextW", [](SQLiteStatement& s, int c) { return bytesOf(s.getColumnTextW(c)); },
       ""},
      {"getColumnTextW into a string",
       [](SQLiteStatement& s, int c) {
         // The string starts with content so that a getter which left its output untouched,
         // instead of emptying it, would be noticed.
         myString out("what was there goes");
         s.getColumnTextW(c, out);
         return bytesOf(out);
       },
       ""},
      {"getColumnName", [](SQLiteStatement& s, int c) { return bytesOf(s.getColumnName(c)); }, ""},
      {"getColumnValue", [](SQLiteStatement& s, int c) { return renderValue(s.getColumnValue(c)); },
       "type:0"},
      {"getColumnBlobAsVector",
       [](SQLiteStatement& s, int c) {
         Vector<char> out;
         out.insert('x', 0);  // whatever was there goes
         s.getColumnBlobAsVector(c, out);
         // The suffix appears only at capacity 0, so the empty value "0:released" demands that the
         // vector give up its block and not merely set its count to zero.
         return renderBlob(out) + (out.m_capacity == 0 ? "released" : "");
       },
       "0:released"},
  };
  return all;
}

// The value each getter reads from column 0 (the integer 1) of the first row.
TEST_F(SQLiteStatementTest, GettersCompileAndStepToFirstRowThemselves) {
  // Entries follow the order of getters(). Column 0 is an integer, which SQLite converts for the
  // text and blob getters: as a blob, 1 becomes the single character '1', byte 49, hence "1:49,".
  const std::vector<std::string> expected = {"1", "1", std::to_string(1.0), "1", "1", "1", "i",
                                             "number:" + std::to_string(1.0), "1:49,"};
  LogCapture log;
  for (size_t g = 0; g < getters().size(); ++g) {
    SCOPED_TRACE(getters()[g].name);
    // Each getter receives a new statement that nobody has prepared or stepped, so it has to do
    // both itself.
    SQLiteStatement statement(m_database, myString(kCellsQuery));
    EXPECT_EQ(getters()[g].read(statement, 0), expected[g]);
    // The statement stays on the first row: a second read sees the same row,
    // and step() moves on to the second one.
    EXPECT_EQ(statement.getColumnInt(0), 1);
    EXPECT_EQ(statement.step(), SQLResultRow);
    EXPECT_EQ(statement.getColumnInt(0), 2);
  }
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(SQLiteStatementTest, PragmaReadWithOneGetterCall) {
  SQLiteStatement statement(m_database, myString("PRAGMA page_size"));
  EXPECT_EQ(statement.getColumnInt(0), 4096);
}

// Every getter gives its empty value for a column equal to columnCount(), on
// a query without rows, and on a query that does not compile (which logs).
TEST_F(SQLiteStatementTest, GettersGiveEmptyValues) {
  for (const Getter& getter : getters()) {
    SCOPED_TRACE(getter.name);
    {
      LogCapture log;
      SQLiteStatement statement(m_database, myString(kCellsQuery));
      ASSERT_EQ(statement.prepare(), SQLResultOk);
      ASSERT_EQ(statement.step(), SQLResultRow);
      ASSERT_EQ(statement.columnCount(), 5);
      // The statement is on a valid row here, so the empty value comes from the column index
      // alone. SQLite leaves reading a column out of range undefined, so the getters have to
      // answer for 5 and -1 themselves.
      EXPECT_EQ(getter.read(statement, 5), getter.empty);
      EXPECT_EQ(getter.read(statement, -1), getter.empty);
      EXPECT_TRUE(log.messages().empty());
    }
    {
      LogCapture log;
      SQLiteStatement statement(m_database, myString("SELECT i FROM cells WHERE i > 10"));
      EXPECT_EQ(getter.read(statement, 0), getter.empty);
      EXPECT_TRUE(log.messages().empty());
    }
    {
      LogCapture log;
      SQLiteStatement statement(m_database, myString("SELECT i FROM nowhere"));
      EXPECT_EQ(getter.read(statement, 0), getter.empty);
      // Exactly one message is expected: after a failed compile the getter gives up without adding
      // the "No statement" line that a direct step() call would log.
      EXPECT_EQ(log.messages(),
                std::vector<std::string>{
                    "sqlite3_prepare failed (1)\nSELECT i FROM nowhere\nno such table: nowhere"});
    }
  }
}

TEST_F(SQLiteStatementTest, TextGettersGiveEmptyStringForNull) {
  SQLiteStatement statement(m_database, myString(kCellsQuery));
  EXPECT_EQ(bytesOf(statement.getColumnText(4)), "");
  EXPECT_EQ(bytesOf(statement.getColumnTextW(4)), "");
  // The text getters cannot tell NULL from empty text, since both read as "". The type in
  // getColumnValue() can.
  EXPECT_EQ(statement.getColumnValue(4).m_type, SQLValue::kNone);
}

TEST_F(SQLiteStatementTest, StepWithoutCompiledStatementLogsAndReturnsZero) {
  LogCapture log;
  SQLiteStatement statement(m_database, myString("SELEC nonsense"));
  EXPECT_EQ(statement.prepare(), SQLResultError);
  // The 0 is neither SQLResultRow nor SQLResultDone, so a loop that continues while step() reports
  // a row stops at once.
  EXPECT_EQ(statement.step(), 0);
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{
                "sqlite3_prepare failed (1)\nSELEC nonsense\nnear \"SELEC\": syntax error",
                "SQLiteStatement::step:No statement - SELEC nonsense"}));
}

TEST_F(SQLiteStatementTest, ExecuteCommandOutcomes) {
  struct Case {
    const char* sql;
    bool result;
    std::vector<std::string> log;
  };
  // Success means the statement ran to its end without producing a row, which is why a valid
  // SELECT 1 fails. A compile error logs one message. A runtime error logs two, one from the step
  // and one from executeCommand. The overflow arises because the absolute value of
  // -9223372036854775808 is one more than the largest 64-bit integer, 9223372036854775807.
  const Case cases[] = {
      {"INSERT INTO bound VALUES (1)", true, {}},
      {"SELECT 1", false, {"SQLiteStatement::executeCommand:step - SELECT 1 failed"}},
      {"INSERT INTO nowhere VALUES (1)",
       false,
       {"sqlite3_prepare failed (1)\nINSERT INTO nowhere VALUES (1)\nno such table: nowhere"}},
      {"INSERT INTO cells (i) VALUES (abs(-9223372036854775808))",
       false,
       {"sqlite3_step failed (1)\nQuery - INSERT INTO cells (i) VALUES "
        "(abs(-9223372036854775808))\n"
        "Error - integer overflow",
        "SQLiteStatement::executeCommand:step - INSERT INTO cells (i) VALUES "
        "(abs(-9223372036854775808)) "
        "failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    LogCapture log;
    SQLiteStatement statement(m_database, myString(c.sql));
    EXPECT_EQ(statement.executeCommand(), c.result);
    EXPECT_EQ(log.messages(), c.log);
    EXPECT_TRUE(statement.isExpired());  // finalized (or never compiled)
  }
  EXPECT_EQ(boundRows(), std::vector<std::string>{"integer:1"});
}

// A statement compiled and bound by the caller is stepped as it stands.
TEST_F(SQLiteStatementTest, ExecuteCommandRunsCallersBoundStatement) {
  SQLiteStatement statement(m_database, myString("INSERT INTO bound VALUES (?)"));
  ASSERT_EQ(statement.prepare(), SQLResultOk);
  EXPECT_EQ(statement.bindParameterCount(), 1);
  // Parameters are numbered from 1, while the getters number columns from 0.
  EXPECT_EQ(statement.bindInt(1, 42), SQLResultOk);
  EXPECT_TRUE(statement.executeCommand());
  // executeCommand() finalizes even a statement the caller prepared, so its parameters are gone
  // and it must be prepared again before another bind.
  EXPECT_EQ(statement.bindParameterCount(), 0);
  EXPECT_EQ(boundRows(), std::vector<std::string>{"integer:42"});
}

TEST_F(SQLiteStatementTest, ReturnsAtLeastOneResult) {
  struct Case {
    const char* sql;
    bool result;
    size_t logLines;
  };
  // An empty result and a query that does not compile both return false. Only the logged message
  // tells them apart.
  const Case cases[] = {
      {"SELECT 1", true, 0}, {"SELECT 1 WHERE 0", false, 0}, {"SELECT FROM", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    LogCapture log;
    SQLiteStatement statement(m_database, myString(c.sql));
    EXPECT_EQ(statement.returnsAtLeastOneResult(), c.result);
    EXPECT_EQ(log.messages().size(), c.logLines);
    EXPECT_TRUE(statement.isExpired());
  }
}

TEST_F(SQLiteStatementTest, BindsStoreEachType) {
  SQLiteStatement insert(m_database, myString("INSERT INTO bound VALUES (?)"));
  // The statement is prepared anew for each value because executeCommand() finalizes it, and the
  // bindings go with it.
  auto runWith = [&](const std::function<int(SQLiteStatement&)>& bind) {
    ASSERT_EQ(insert.prepare(), SQLResultOk);
    EXPECT_EQ(bind(insert), SQLResultOk);
    EXPECT_TRUE(insert.executeCommand());
  };
  runWith([](SQLiteStatement& s) { return s.bindNull(1); });
  runWith([](SQLiteStatement& s) { return s.bindDouble(1, 0.25); });
  // 1 << 40 is 1099511627776, which does not fit in 32 bits, so a bind that narrowed the value to
  // int would store something else.
  runWith([](SQLiteStatement& s) { return s.bindInt64(1, 1LL << 40); });
  runWith([](SQLiteStatement& s) { return s.bindInt(1, -7); });
  runWith([](SQLiteStatement& s) { return s.bindText(1, myString("")); });
  runWith([](SQLiteStatement& s) { return s.bindText(1, myString("abc")); });
  runWith([](SQLiteStatement& s) {
    // SQLite stores NULL when it is handed a null text pointer. A string that was never given
    // content must still be stored as empty text, shown as "text:''".
    myString empty;
    return s.bindTextW(1, empty);
  });
  runWith([](SQLiteStatement& s) { return s.bindBlob(1, "\x01\x02", 2); });
  EXPECT_EQ(boundRows(), (std::vector<std::string>{"null:NULL", "real:0.25",
                                                   "integer:1099511627776", "integer:-7", "text:''",
                                                   "text:'abc'", "text:''", "blob:X'0102'"}));
}

TEST_F(SQLiteStatementTest, BindValueByType) {
  struct Case {
    int type;
    int result;
    std::string stored;
  };
  const Case cases[] = {
      {SQLValue::kNone, SQLResultOk, "null:NULL"},
      {SQLValue::kNumber, SQLResultOk, "real:2.5"},
      {SQLValue::kText, SQLResultOk, "text:'abc'"},
      // Types 3 and above bind nothing: the earlier binding of 9 stays.
      {3, SQLResultError, "integer:9"},
      {7, SQLResultError, "integer:9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(run("DELETE FROM bound"));
    SQLValue value;
    value.m_type = c.type;
    // Number and text are filled in for every case, so m_type alone decides what is bound. With
    // kNone the row gets NULL although both fields hold values.
    value.m_number = 2.5;
    value.m_text = "abc";
    SQLiteStatement insert(m_database, myString("INSERT INTO bound VALUES (?)"));
    ASSERT_EQ(insert.prepare(), SQLResultOk);
    ASSERT_EQ(insert.bindInt(1, 9), SQLResultOk);
    EXPECT_EQ(insert.bindValue(1, value), c.result);
    // A rejected bindValue() does not stop the command: the row is written with the earlier 9.
    // Callers have to check the bind result before they execute.
    EXPECT_TRUE(insert.executeCommand());
    EXPECT_EQ(boundRows(), std::vector<std::string>{c.stored});
  }
}

TEST_F(SQLiteStatementTest, BindWithoutCompiledStatement) {
  SQLiteStatement statement(m_database, myString("INSERT INTO bound VALUES (?)"));
  // Unlike the getters, a bind does not compile the statement on demand, so prepare() has to come
  // first. reset() and finalize() return 0 when nothing is compiled.
  EXPECT_EQ(statement.bindBlob(1, "x", 1), SQLResultError);
  EXPECT_EQ(statement.bindParameterCount(), 0);
  EXPECT_EQ(statement.reset(), 0);
  EXPECT_EQ(statement.finalize(), 0);
  EXPECT_EQ(statement.columnCount(), 0);
  EXPECT_TRUE(statement.isExpired());
}

TEST_F(SQLiteStatementTest, WideTextStoresArabicAsUnicodeAndReadsBackSameBytes) {
  myString word(kBookAnsi);
  SQLiteStatement insert(m_database, myString("INSERT INTO bound VALUES (?)"));
  ASSERT_EQ(insert.prepare(), SQLResultOk);
  EXPECT_EQ(insert.bindTextW(1, word), SQLResultOk);
  ASSERT_TRUE(insert.executeCommand());

  SQLiteStatement wide(m_database, myString("SELECT v FROM bound"));
  // The wide getter converts the stored Unicode back to Windows-1256, whereas the narrow one below
  // returns the stored UTF-8 bytes as they are. Text written with bindTextW() therefore has to be
  // read with getColumnTextW() to get the same bytes back.
  EXPECT_EQ(bytesOf(wide.getColumnTextW(0)), kBookAnsi);
  SQLiteStatement narrow(m_database, myString("SELECT v FROM bound"));
  EXPECT_EQ(bytesOf(narrow.getColumnText(0)), kBookUtf8);
  SQLiteStatement length(m_database, myString("SELECT length(v) FROM bound"));
  EXPECT_EQ(length.getColumnInt(0), 6);  // six characters, not twelve bytes
}

// Every byte but 0 survives a wide bind and a wide read unchanged.
TEST_F(SQLiteStatementTest, WideTextRoundTripsEveryNonZeroByte) {
  myString all;
  // Zero is left out because it ends a C string, which leaves 255 bytes. The counter is an int
  // since an 8-bit one could never reach 256.
  for (int b = 1; b < 256; ++b) all.append(static_cast<char>(b));
  SQLiteStatement insert(m_database, myString("INSERT INTO bound VALUES (?)"));
  ASSERT_EQ(insert.prepare(), SQLResultOk);
  ASSERT_EQ(insert.bindTextW(1, all), SQLResultOk);
  ASSERT_TRUE(insert.executeCommand());
  SQLiteStatement read(m_database, myString("SELECT v FROM bound"));
  EXPECT_EQ(bytesOf(read.getColumnTextW(0)), bytesOf(all));
  // Into a string of its own: its block is reused when large enough.
  SQLiteStatement into(m_database, myString("SELECT v FROM bound"));
  myString out;
  // 300 is more than the 255 characters and their terminator need, so the read has no reason to
  // allocate. The unchanged address and capacity below show that the block was kept.
  out.reserve(300);
  const char* block = out.c_str();
  into.getColumnTextW(0, out);
  EXPECT_EQ(bytesOf(out), bytesOf(all));
  EXPECT_EQ(out.c_str(), block);
  EXPECT_EQ(out.m_capacity, 300u);
}

TEST_F(SQLiteStatementTest, ColumnValueByType) {
  SQLiteStatement statement(m_database, myString(kCellsQuery));
  // The storage class picks the type: integers and reals both become numbers, a blob becomes text
  // made of its raw bytes, and NULL becomes type 0.
  const std::vector<std::string> expected = {"number:" + std::to_string(1.0),
                                             "number:" + std::to_string(1.5), "text:one",
                                             "text:\x01\x02\x03\x04\x05", "type:0"};
  for (int column = 0; column < 5; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(renderValue(statement.getColumnValue(column)), expected[column]);
  }
  // The source is a temporary that is gone after this line, so the copy needs text that outlives
  // it. The assignment below checks the same for operator=.
  SQLValue copy(statement.getColumnValue(2));
  SQLValue other;
  other = copy;
  EXPECT_EQ(renderValue(other), "text:one");
}

TEST_F(SQLiteStatementTest, ColumnNamesAndCounts) {
  SQLiteStatement statement(m_database, myString("SELECT i AS first, t FROM cells WHERE i = 1"));
  EXPECT_TRUE(statement.isExpired());
  ASSERT_EQ(statement.prepare(), SQLResultOk);
  EXPECT_FALSE(statement.isExpired());
  EXPECT_EQ(statement.columnCount(), 0);  // not on a row yet
  ASSERT_EQ(statement.step(), SQLResultRow);
  EXPECT_EQ(statement.columnCount(), 2);
  EXPECT_EQ(bytesOf(statement.getColumnName(0)), "first");
  EXPECT_EQ(bytesOf(statement.getColumnName(1)), "t");
  EXPECT_EQ(statement.step(), SQLResultDone);
  // The count belongs to the current row, so it drops to 0 again once the rows run out. Ask for it
  // while step() has just returned a row.
  EXPECT_EQ(statement.columnCount(), 0);
}

TEST_F(SQLiteStatementTest, ResetKeepsBindingsAndRestarts) {
  SQLiteStatement statement(m_database, myString("SELECT i FROM cells WHERE i >= ? ORDER BY i"));
  ASSERT_EQ(statement.prepare(), SQLResultOk);
  // Binding 2 selects rows 2 and 3. Had reset() cleared the binding to NULL, the comparison would
  // match nothing and the step after it would report done instead of returning row 2 again.
  ASSERT_EQ(statement.bindInt(1, 2), SQLResultOk);
  ASSERT_EQ(statement.step(), SQLResultRow);
  ASSERT_EQ(statement.step(), SQLResultRow);
  EXPECT_EQ(statement.getColumnInt(0), 3);
  EXPECT_EQ(statement.reset(), SQLResultOk);
  ASSERT_EQ(statement.step(), SQLResultRow);
  EXPECT_EQ(statement.getColumnInt(0), 2);
}

// finalize reports the error of the statement's last run.
TEST_F(SQLiteStatementTest, FinalizeReturnsLastRunError) {
  LogCapture log;
  SQLiteStatement clean(m_database, myString(kCellsQuery));
  ASSERT_EQ(clean.prepare(), SQLResultOk);
  ASSERT_EQ(clean.step(), SQLResultRow);
  EXPECT_EQ(clean.finalize(), SQLResultOk);
  // The query compiles, because abs() overflows only when it is evaluated. The error therefore
  // appears at step(), and the first finalize() repeats it. The second finds nothing compiled and
  // returns 0.
  SQLiteStatement failing(m_database, myString("SELECT abs(-9223372036854775808)"));
  ASSERT_EQ(failing.prepare(), SQLResultOk);
  EXPECT_EQ(failing.step(), SQLResultError);
  EXPECT_EQ(failing.finalize(), SQLResultError);
  EXPECT_EQ(failing.finalize(), 0);
}

// Compiling a statement that is still compiled does not leak the first one,
// which would keep the connection from closing.
TEST_F(SQLiteStatementTest, PrepareTwiceLeavesNoStatementBehind) {
  {
    SQLiteStatement statement(m_database, myString(kCellsQuery));
    ASSERT_EQ(statement.prepare(), SQLResultOk);
    ASSERT_EQ(statement.prepare(), SQLResultOk);
    // A getter steps by itself only when it also had to compile. Once the caller has prepared the
    // statement, the caller must step it too, or the getters return their empty values.
    EXPECT_EQ(statement.getColumnInt(0), 0);  // compiled, not yet on a row
    ASSERT_EQ(statement.step(), SQLResultRow);
    EXPECT_EQ(statement.getColumnInt(0), 1);
  }
  // Passing a null statement asks for the connection's first one, so a null result means that none
  // is left, whether from the first prepare or the second.
  EXPECT_EQ(sqlite3_next_stmt(m_database.handle(), nullptr), nullptr);
}

TEST_F(SQLiteStatementTest, CollectingFamily) {
  SQLiteStatement statement(m_database, myString(kCellsQuery));
  Vector<int> ints;
  EXPECT_TRUE(statement.returnIntResults(0, ints));
  ASSERT_EQ(ints.m_count, 3u);
  // Packing the rows as digits checks values and order at once: 1 * 100 + 2 * 10 + 3 = 123.
  EXPECT_EQ(ints[0] * 100 + ints[1] * 10 + ints[2], 123);
  Vector<long long> int64s;
  EXPECT_TRUE(statement.returnInt64Results(0, int64s));
  ASSERT_EQ(int64s.m_count, 3u);
  EXPECT_EQ(int64s.m_elements[2], 3);
  Vector<double> doubles;
  EXPECT_TRUE(statement.returnDoubleResults(1, doubles));
  ASSERT_EQ(doubles.m_count, 3u);
  EXPECT_EQ(doubles.m_elements[1], 2.5);
  Vector<myString> texts;
  EXPECT_TRUE(statement.returnTextResults(2, texts));
  ASSERT_EQ(texts.m_count, 3u);
  EXPECT_EQ(bytesOf(texts[2]), "three");
  EXPECT_TRUE(statement.isExpired());
}

TEST_F(SQLiteStatementTest, ReturnIntResultsEdgeCases) {
  // Rows 1 and 2 return i, and row 3 reaches the abs() call, which overflows. CASE evaluates only
  // the branch it takes, so the failure comes after exactly two good rows.
  const char kOverflowQuery[] =
      "SELECT CASE WHEN i < 3 THEN i ELSE abs(-9223372036854775808) END FROM cells ORDER BY rowid";
  struct Case {
    const char* sql;
    bool result;
    std::vector<int> values;
    std::vector<std::string> log;
  };
  // A query that matches no rows succeeds with an empty vector, so false always means an error
  // here. On false the vector may still hold a partial result, and callers should not take its
  // content as complete.
  const Case cases[] = {
      {"SELECT i FROM cells WHERE i > 10", true, {}, {}},
      {"SELECT i FROM nowhere",
       false,
       {},
       {"sqlite3_prepare failed (1)\nSELECT i FROM nowhere\nno such table: nowhere"}},
      // A run that fails midway keeps the rows read before the failure.
      {kOverflowQuery,
       false,
       {1, 2},
       {std::string("sqlite3_step failed (1)\nQuery - ") + kOverflowQuery +
            "\nError - integer overflow",
        std::string("Error reading results from database query ") + kOverflowQuery}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    LogCapture log;
    SQLiteStatement statement(m_database, myString(c.sql));
    Vector<int> out;
    out.insert(99, 0);  // emptied first
    EXPECT_EQ(statement.returnIntResults(0, out), c.result);
    std::vector<int> got(out.m_elements, out.m_elements + out.m_count);
    EXPECT_EQ(got, c.values);
    EXPECT_EQ(log.messages(), c.log);
  }
}

// The collecting family always runs the query from its start.
TEST_F(SQLiteStatementTest, ReturnIntResultsRestartsFromFirstRow) {
  SQLiteStatement statement(m_database, myString(kCellsQuery));
  ASSERT_EQ(statement.prepare(), SQLResultOk);
  ASSERT_EQ(statement.step(), SQLResultRow);
  ASSERT_EQ(statement.step(), SQLResultRow);
  // The statement already stands on the second row. Continuing from there would collect only the
  // third, so a count of 3 proves the restart.
  Vector<int> out;
  EXPECT_TRUE(statement.returnIntResults(0, out));
  EXPECT_EQ(out.m_count, 3u);
}

TEST_F(SQLiteStatementTest, ColumnBlobRunsQueryAfresh) {
  SQLiteStatement statement(m_database, myString(kCellsQuery));
  ASSERT_EQ(statement.prepare(), SQLResultOk);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(statement.step(), SQLResultRow);
  ASSERT_EQ(statement.getColumnInt(0), 3);
  // The starting value of -1 is not a possible size, so it shows whether the call sets the size,
  // also when it returns null.
  int size = -1;
  // The statement is on the third row, whose blob is AA BB, yet the first row's five bytes come
  // back: getColumnBlob() discards the caller's position. The pointer refers to memory held by
  // SQLite and stays valid only until the statement is stepped, reset or finalized, so the bytes
  // are used right away.
  const void* blob = statement.getColumnBlob(3, size);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(blob), size), "\x01\x02\x03\x04\x05");
  EXPECT_EQ(statement.getColumnInt(0), 1);  // left on the first row
  size = -1;
  EXPECT_EQ(statement.getColumnBlob(5, size), nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(SQLiteStatementTest, ColumnBlobFailures) {
  const char kOverflowQuery[] =
      "SELECT CASE WHEN i < 3 THEN i ELSE abs(-9223372036854775808) END FROM cells";
  {
    LogCapture log;
    SQLiteStatement statement(m_database, myString("SELECT b FROM nowhere"));
    int size = -1;
    EXPECT_EQ(statement.getColumnBlob(0, size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "sqlite3_prepare failed (1)\nSELECT b FROM nowhere\nno such table: nowhere",
                  "Prepare failed"}));
  }
  {
    LogCapture log;
    SQLiteStatement statement(m_database, myString("SELECT b FROM cells WHERE 0"));
    int size = -1;
    EXPECT_EQ(statement.getColumnBlob(0, size), nullptr);
    // No row and a failed compile both return null, but each logs its own message.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Step wasn't a row"});
  }
  {
    // The previous run ended in an error: finalizing it reports that.
    SQLiteStatement statement(m_database, myString(kOverflowQuery));
    ASSERT_EQ(statement.prepare(), SQLResultOk);
    ASSERT_EQ(statement.step(), SQLResultRow);
    ASSERT_EQ(statement.step(), SQLResultRow);
    ASSERT_EQ(statement.step(), SQLResultError);
    // Capturing starts after the failing step, so only what getColumnBlob() itself logs is
    // compared.
    LogCapture log;
    int size = -1;
    const void* blob = statement.getColumnBlob(0, size);
    ASSERT_NE(blob, nullptr);
    // The failed finalize is logged but does not end the call: the query is run again and its
    // first row is read. The value there is the integer 1, which SQLite hands over as the
    // character "1".
    EXPECT_EQ(std::string(static_cast<const char*>(blob), size), "1");
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Finalize failed"});
  }
}

TEST_F(SQLiteStatementTest, ColumnBlobAsVectorHoldsExactlyTheBytes) {
  SQLiteStatement statement(m_database, myString(kCellsQuery));
  Vector<char> out;
  // Ten old bytes are more than the five that will be read, so leftovers would show in the result.
  // Inserting at m_count appends.
  for (int i = 0; i < 10; ++i) out.insert('z', out.m_count);
  statement.getColumnBlobAsVector(3, out);
  EXPECT_EQ(renderBlob(out), "5:1,2,3,4,5,");
  // The second row's blob is empty: SQLite gives no pointer for it.
  ASSERT_EQ(statement.step(), SQLResultRow);
  // This reads the row that step() has just reached, unlike getColumnBlob(), which would go back
  // to the first row and return its five bytes.
  statement.getColumnBlobAsVector(3, out);
  EXPECT_EQ(out.m_count, 0u);
  EXPECT_EQ(out.m_capacity, 0u);
}

}  // namespace
}  // namespace kestarinconime
