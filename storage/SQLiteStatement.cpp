// SPDX-License-Identifier: Apache-2.0
// Compiling, binding, stepping and reading SQLite statements.
#include "storage/SQLiteStatement.h"

#include <string.h>

#include <sqlite3.h>

#include "platform/Log.h"
#include "storage/SQLResult.h"
#include "storage/SQLiteDatabase.h"

namespace kestarinconime {

SQLiteStatement::SQLiteStatement(SQLiteDatabase& database, const myString& sql)
    : m_database(database), m_query(sql), m_statement(nullptr) {}

SQLiteStatement::~SQLiteStatement() { finalize(); }

// With the length -1 SQLite reads the SQL up to its terminating 0 byte and
// compiles only its first statement; the tail is not looked at. A statement
// still held is finalized first, so that it cannot be leaked and keep the
// connection from closing.
int SQLiteStatement::prepare() {
  finalize();
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(m_database.handle(), m_query.c_str(), -1, &m_statement, &tail);
  if (rc != SQLResultOk) {
    logError("sqlite3_prepare failed (%i)\n%s\n%s", rc, m_query.c_str(),
             sqlite3_errmsg(m_database.handle()));
    // SQLite stores null on failure; make sure nothing half-made is held.
    if (m_statement != nullptr) {
      sqlite3_finalize(m_statement);
      m_statement = nullptr;
    }
  }
  return rc;
}

int SQLiteStatement::step() {
  if (m_statement == nullptr) {
    logError("SQLiteStatement::step:No statement - %s", m_query.c_str());
    return 0;
  }
  int rc = sqlite3_step(m_statement);
  if (rc != SQLResultRow && rc != SQLResultDone) {
    logError("sqlite3_step failed (%i)\nQuery - %s\nError - %s", rc, m_query.c_str(),
             sqlite3_errmsg(m_database.handle()));
  }
  return rc;
}

int SQLiteStatement::reset() { return m_statement != nullptr ? sqlite3_reset(m_statement) : 0; }

int SQLiteStatement::finalize() {
  if (m_statement == nullptr) return 0;
  int rc = sqlite3_finalize(m_statement);
  m_statement = nullptr;
  return rc;
}

bool SQLiteStatement::isExpired() {
  return m_statement == nullptr || sqlite3_expired(m_statement) != 0;
}

int SQLiteStatement::columnCount() {
  return m_statement != nullptr ? sqlite3_data_count(m_statement) : 0;
}

int SQLiteStatement::bindParameterCount() const {
  return m_statement != nullptr ? sqlite3_bind_parameter_count(m_statement) : 0;
}

// A statement the caller has compiled (and bound) is stepped as it is. Any
// step answer but SQLResultDone, a row included, makes the command fail.
bool SQLiteStatement::executeCommand() {
  if (m_statement == nullptr && prepare() != SQLResultOk) return false;
  if (step() == SQLResultDone) {
    finalize();
    return true;
  }
  finalize();
  logError("SQLiteStatement::executeCommand:step - %s failed", m_query.c_str());
  return false;
}

bool SQLiteStatement::returnsAtLeastOneResult() {
  if (m_statement == nullptr && prepare() != SQLResultOk) return false;
  bool row = step() == SQLResultRow;
  finalize();
  return row;
}

int SQLiteStatement::bindNull(int index) { return sqlite3_bind_null(m_statement, index); }

int SQLiteStatement::bindDouble(int index, double value) {
  return sqlite3_bind_double(m_statement, index, value);
}

int SQLiteStatement::bindInt64(int index, long long value) {
  return sqlite3_bind_int64(m_statement, index, value);
}

int SQLiteStatement::bindInt(int index, int value) {
  return sqlite3_bind_int(m_statement, index, value);
}

// c_str() is never null, so an empty string binds an empty text.
int SQLiteStatement::bindText(int index, const myString& text) {
  return sqlite3_bind_text(m_statement, index, text.c_str(), static_cast<int>(text.length()),
                           SQLITE_TRANSIENT);
}

// One UTF-16 unit per byte, so the text is twice the string's length in
// bytes. A copy that cannot be allocated is reported as SQLResultNoMem, not as
// success: the parameter stays unbound (NULL).
int SQLiteStatement::bindTextW(int index, myString& text) {
  static const short kEmpty[1] = {0};
  if (text.length() == 0) {
    return sqlite3_bind_text16(m_statement, index, kEmpty, 0, SQLITE_TRANSIENT);
  }
  const short* wide = text.c_strW();
  if (wide == nullptr) return SQLResultNoMem;
  return sqlite3_bind_text16(m_statement, index, wide, static_cast<int>(text.length()) * 2,
                             SQLITE_TRANSIENT);
}

int SQLiteStatement::bindBlob(int index, const void* data, int size) {
  if (m_statement == nullptr) return SQLResultError;
  return sqlite3_bind_blob(m_statement, index, data, size, SQLITE_TRANSIENT);
}

int SQLiteStatement::bindValue(int index, const SQLValue& value) {
  switch (value.m_type) {
    case SQLValue::kNone:
      return bindNull(index);
    case SQLValue::kNumber:
      return bindDouble(index, value.m_number);
    case SQLValue::kText:
      return bindText(index, value.m_text);
    default:
      return SQLResultError;
  }
}

bool SQLiteStatement::readyToRead(int column) {
  if (m_statement == nullptr) {
    if (prepare() != SQLResultOk) return false;
    if (step() != SQLResultRow) return false;
  }
  return column >= 0 && column < columnCount();
}

int SQLiteStatement::getColumnInt(int column) {
  if (!readyToRead(column)) return 0;
  return sqlite3_column_int(m_statement, column);
}

long long SQLiteStatement::getColumnInt64(int column) {
  if (!readyToRead(column)) return 0;
  return sqlite3_column_int64(m_statement, column);
}

double SQLiteStatement::getColumnDouble(int column) {
  if (!readyToRead(column)) return 0.0;
  return sqlite3_column_double(m_statement, column);
}

// SQL NULL (and a failed conversion) comes back as a null pointer, which
// myString turns into the empty string.
myString SQLiteStatement::getColumnText(int column) {
  if (!readyToRead(column)) return myString();
  return myString(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)));
}

// The UTF-16 constructor narrows each unit through the code page mapping.
myString SQLiteStatement::getColumnTextW(int column) {
  if (!readyToRead(column)) return myString();
  return myString(static_cast<const short*>(sqlite3_column_text16(m_statement, column)));
}

void SQLiteStatement::getColumnTextW(int column, myString& out) {
  if (!readyToRead(column)) {
    out.clear();
    return;
  }
  const short* units = static_cast<const short*>(sqlite3_column_text16(m_statement, column));
  if (units == nullptr) {
    out.clear();
    return;
  }
  out = units;
}

int SQLiteStatement::columnIndex(const char* name) const {
  if (m_statement == nullptr) return -1;
  const int columns = sqlite3_column_count(m_statement);
  for (int i = 0; i < columns; i++) {
    const char* columnName = sqlite3_column_name(m_statement, i);
    if (columnName != nullptr && strcmp(columnName, name) == 0) return i;
  }
  return -1;
}

myString SQLiteStatement::getColumnName(int column) {
  if (!readyToRead(column)) return myString();
  return myString(sqlite3_column_name(m_statement, column));
}

// Integers come back as doubles, and a blob is read as its text.
SQLValue SQLiteStatement::getColumnValue(int column) {
  if (!readyToRead(column)) return SQLValue();
  sqlite3_value* value = sqlite3_column_value(m_statement, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return SQLValue(sqlite3_value_double(value));
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      return SQLValue(myString(reinterpret_cast<const char*>(sqlite3_value_text(value))));
    default:
      return SQLValue();
  }
}

// Vector<char>::resize never raises the count, so the bytes are copied into
// the fresh block and the count set to match. When the block cannot be had
// (Vector has logged it) no bytes are copied.
void SQLiteStatement::getColumnBlobAsVector(int column, Vector<char>& out) {
  out.clear();
  if (!readyToRead(column)) return;
  const void* blob = sqlite3_column_blob(m_statement, column);
  if (blob == nullptr) return;
  int size = sqlite3_column_bytes(m_statement, column);
  if (size <= 0) return;
  out.resize(static_cast<unsigned int>(size));
  if (out.m_capacity != static_cast<unsigned int>(size)) return;
  memcpy(out.m_elements, blob, static_cast<size_t>(size));
  out.m_count = static_cast<unsigned int>(size);
}

// The three failure messages are logged as they stand.
const void* SQLiteStatement::getColumnBlob(int column, int& size) {
  size = 0;
  if (finalize() != SQLResultOk) logError("Finalize failed");
  if (prepare() != SQLResultOk) {
    logError("Prepare failed");
    return nullptr;
  }
  if (step() != SQLResultRow) {
    logError("Step wasn't a row");
    return nullptr;
  }
  if (column < 0 || column >= columnCount()) return nullptr;
  const void* blob = sqlite3_column_blob(m_statement, column);
  if (blob != nullptr) size = sqlite3_column_bytes(m_statement, column);
  return blob;
}

// SQLite converts the text to UTF-16 in its own buffer (a number becomes
// its decimal text); a null pointer means SQL NULL or a failed conversion,
// neither of which is a text, so neither reads as the empty one.
int SQLiteStatement::getColumnTextUnits(int column, unsigned short* out, int capacity) {
  if (!readyToRead(column)) return -1;
  const void* units = sqlite3_column_text16(m_statement, column);
  const int bytes = sqlite3_column_bytes16(m_statement, column);
  if (units == nullptr) return -1;
  const int count = bytes / 2;
  if (count > capacity) return -1;
  memcpy(out, units, static_cast<size_t>(count) * sizeof(unsigned short));
  return count;
}

// When the rows run out SQLite leaves SQLResultDone as the connection's
// latest result; anything else there means the run ended in an error.
template <typename T, typename Getter>
bool SQLiteStatement::collectColumn(int column, Vector<T>& out, Getter getter) {
  out.clear();
  finalize();
  if (prepare() != SQLResultOk) return false;
  while (step() == SQLResultRow) {
    T value = getter(column);
    out.insert(value, out.m_count);
  }
  bool clean = m_database.lastError() == SQLResultDone;
  if (!clean) logError("Error reading results from database query %s", m_query.c_str());
  finalize();
  return clean;
}

bool SQLiteStatement::returnIntResults(int column, Vector<int>& out) {
  return collectColumn(column, out, [this](int c) { return getColumnInt(c); });
}

bool SQLiteStatement::returnInt64Results(int column, Vector<long long>& out) {
  return collectColumn(column, out, [this](int c) { return getColumnInt64(c); });
}

bool SQLiteStatement::returnDoubleResults(int column, Vector<double>& out) {
  return collectColumn(column, out, [this](int c) { return getColumnDouble(c); });
}

bool SQLiteStatement::returnTextResults(int column, Vector<myString>& out) {
  return collectColumn(column, out, [this](int c) { return getColumnText(c); });
}

}  // namespace kestarinconime
