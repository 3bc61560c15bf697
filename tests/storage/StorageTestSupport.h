// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the storage tests: a second, independent connection to a
// database file (plain SQLite calls, none of the engine's classes), the
// sqlite3 command-line program as a third reader, and a recorder of the SQL
// a connection runs.
#ifndef KESTARIN_TESTS_STORAGE_STORAGETESTSUPPORT_H
#define KESTARIN_TESTS_STORAGE_STORAGETESTSUPPORT_H

#include <sqlite3.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "containers/myString.h"

namespace kestarin_test {

// The bytes of a myString as a std::string, for comparisons.
inline std::string bytesOf(const myString& s) { return std::string(s.c_str(), s.length()); }

// A connection of its own to a file, opened with plain sqlite3_open.
class RawConnection {
 public:
  explicit RawConnection(const std::string& path) : m_db(nullptr) {
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
      sqlite3_close(m_db);
      m_db = nullptr;
    }
  }
  ~RawConnection() { sqlite3_close(m_db); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  sqlite3* handle() const { return m_db; }
  // Runs sql; returns SQLite's result code.
  int exec(const std::string& sql) {
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // The first column of every row as text ("NULL" for SQL NULL), or one
  // element "ERROR <code>" when the query fails.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
      }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return {"ERROR " + std::to_string(rc)};
    return out;
  }

 private:
  sqlite3* m_db;
};

// Runs the sqlite3 command-line program on the file with one SQL text and
// returns what it printed on standard output (list mode, "|" between
// columns, one line per row). Sets ok to whether it ran and exited with 0.
inline std::string sqliteCli(const std::string& path, const std::string& sql, bool& ok) {
  std::string command = "sqlite3 -batch -bail '" + path + "' \"" + sql + "\" 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ok = false;
  if (pipe == nullptr) return output;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ok = pclose(pipe) == 0;
  return output;
}

// Records the text of every statement a connection starts to run.
class SqlRecorder {
 public:
  explicit SqlRecorder(sqlite3* db) : m_db(db) {
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &SqlRecorder::onStatement, this);
  }
  ~SqlRecorder() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
  SqlRecorder(const SqlRecorder&) = delete;
  SqlRecorder& operator=(const SqlRecorder&) = delete;

  const std::vector<std::string>& statements() const { return m_statements; }
  void clear() { m_statements.clear(); }

 private:
  static int onStatement(unsigned, void* context, void*, void* sql) {
    static_cast<SqlRecorder*>(context)->m_statements.push_back(static_cast<const char*>(sql));
    return 0;
  }
  sqlite3* m_db;
  std::vector<std::string> m_statements;
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_STORAGE_STORAGETESTSUPPORT_H
