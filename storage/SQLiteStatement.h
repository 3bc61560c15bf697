// SPDX-License-Identifier: Apache-2.0
// SQLiteStatement: one SQL text and, once compiled, one SQLite prepared
// statement on the connection of a SQLiteDatabase. It compiles, binds,
// steps, reads the columns of the current row, collects one column of all
// rows and finalizes.
//
// Getters follow the first-row rule: on a statement that is not compiled yet
// a getter compiles it and steps once, so a single-value query (a pragma)
// is read with one call; the statement then stays on that first row.
//
// Text reaches SQLite on two paths. The narrow one (bindText, getColumnText,
// getColumnName, getColumnValue) passes a myString's bytes unchanged, read by
// SQLite as UTF-8. The wide one (bindTextW, getColumnTextW) treats the bytes
// as Windows-1256: they are bound as UTF-16, one code unit per byte through
// the code page mapping, and read back the same way, so Arabic letters are
// stored as Unicode Arabic letters.
#ifndef KESTARINCONIME_STORAGE_SQLITESTATEMENT_H
#define KESTARINCONIME_STORAGE_SQLITESTATEMENT_H

#include "containers/Vector.h"
#include "containers/myString.h"
#include "storage/SQLValue.h"

struct sqlite3_stmt;

namespace kestarinconime {

class SQLiteDatabase;

class SQLiteStatement {
 public:
  // Copies sql; nothing is compiled yet. database must outlive the statement.
  SQLiteStatement(SQLiteDatabase& database, const myString& sql);
  // Finalizes.
  ~SQLiteStatement();
  SQLiteStatement(const SQLiteStatement&) = delete;
  SQLiteStatement& operator=(const SQLiteStatement&) = delete;

  // Compiles the first statement of the query. Returns SQLite's result
  // (SQLResultOk on success); a failure is logged and leaves nothing
  // compiled. A statement still held from before is finalized first.
  int prepare();
  // One step. Returns SQLite's result: SQLResultRow, SQLResultDone, or an
  // error, which is logged. Without a compiled statement logs and returns 0.
  int step();
  // Rewinds the statement; bound values stay. 0 when nothing is compiled.
  int reset();
  // Releases the compiled statement. Returns the error code of its last run
  // (0 when it ran cleanly, or when nothing was compiled).
  int finalize();
  // True when nothing is compiled or SQLite says the statement has expired.
  bool isExpired();
  // Values in the current row; 0 when not on a row or not compiled.
  int columnCount();
  // Number of parameters of the compiled statement; 0 when not compiled.
  int bindParameterCount() const;
  // Runs a statement that yields no rows: compiles it unless the caller has
  // (and bound it), steps once, finalizes. True only when the step finished
  // it; a row, busy or any error is logged and gives false.
  bool executeCommand();
  // Compiles unless compiled, steps once, finalizes. True when a row came.
  bool returnsAtLeastOneResult();

  // Binds, with parameter indexes from 1. Each returns SQLite's result code.
  // The four plain binds need a compiled statement. Text and blobs are
  // copied by SQLite during the call.
  int bindNull(int index);
  int bindDouble(int index, double value);
  int bindInt64(int index, long long value);
  int bindInt(int index, int value);
  // The bytes as UTF-8 text; an empty string binds an empty text, not NULL.
  int bindText(int index, const myString& text);
  // Windows-1256 bytes as UTF-16 text. Takes the string by non-const
  // reference because the UTF-16 copy is built and cached inside it. When
  // that copy cannot be allocated nothing is bound and SQLResultNoMem returned.
  int bindTextW(int index, myString& text);
  // 1 (SQLResultError) when nothing is compiled.
  int bindBlob(int index, const void* data, int size);
  // By the value's type: NULL, a double or narrow text; any other type binds
  // nothing and returns 1 (SQLResultError).
  int bindValue(int index, const SQLValue& value);

  // Column getters (first-row rule). A column index that is not below
  // columnCount() gives the empty value shown; so do a failed compile and a
  // first step that brings no row. Text getters give the empty string for
  // SQL NULL.
  int getColumnInt(int column);                // 0
  long long getColumnInt64(int column);        // 0
  double getColumnDouble(int column);          // 0.0
  myString getColumnText(int column);          // empty: bytes up to the first 0
  myString getColumnTextW(int column);         // empty: UTF-16 narrowed to bytes
  // getColumnTextW into out, whose block is reused when large enough (as
  // an assignment does); out is empty when the column cannot be read.
  void getColumnTextW(int column, myString& out);
  myString getColumnName(int column);          // empty: the column's result name
  // The position of the result column called name in the compiled
  // statement (no step needed), or -1 when there is none or nothing is
  // compiled.
  int columnIndex(const char* name) const;
  SQLValue getColumnValue(int column);         // type 0
  // out holds exactly the column's bytes afterwards; empty (and without a
  // block) for the empty value or a null blob.
  void getColumnBlobAsVector(int column, Vector<char>& out);
  // Runs the query afresh from its start, whatever row the statement is on,
  // and returns the first row's blob with its size in bytes; null and size 0
  // on failure. The pointer belongs to SQLite and lives until the statement
  // is stepped, reset or finalized.
  const void* getColumnBlob(int column, int& size);
  // The column's text as UTF-16 units into out (capacity units, no
  // terminator), without allocating in this layer (first-row rule). Returns
  // the number of units (0 for the empty text), or -1 for SQL NULL, a
  // column that cannot be read, more than capacity units, or a text SQLite
  // could not convert.
  int getColumnTextUnits(int column, unsigned short* out, int capacity);

  // Run the query from its start and collect column of every row into out
  // (emptied first). True when the rows ran out cleanly; false, after a log
  // line, when the query failed midway, with the rows read before kept; false
  // with out empty when it did not compile. The statement ends finalized.
  bool returnIntResults(int column, Vector<int>& out);
  bool returnInt64Results(int column, Vector<long long>& out);
  bool returnDoubleResults(int column, Vector<double>& out);
  bool returnTextResults(int column, Vector<myString>& out);

 private:
  // The first-row rule and the column check: compiles and steps once when
  // nothing is compiled yet. Returns whether column can be read on the row
  // the statement is on.
  bool readyToRead(int column);
  // The shared body of the returnXResults family: getter reads one row.
  template <typename T, typename Getter>
  bool collectColumn(int column, Vector<T>& out, Getter getter);

  SQLiteDatabase& m_database;  // whose connection the statement runs on
  myString m_query;            // the SQL text; also names it in log lines
  sqlite3_stmt* m_statement;   // null until compiled and after finalize
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_SQLITESTATEMENT_H
