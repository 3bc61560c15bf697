// SPDX-License-Identifier: Apache-2.0
// The SQLite connection: opening and closing, the connection's state, and the
// commands, pragmas and size queries that run through statements.
#include "storage/SQLiteDatabase.h"

#include <sqlite3.h>

#include "platform/Log.h"
#include "storage/SQLResult.h"
#include "storage/SQLiteFileSystem.h"
#include "storage/SQLiteStatement.h"

namespace kestarinconime {

namespace {

// SQLite's soft heap limit, renewed by every open: 4 MiB keeps the process's
// page caches small on a phone.
const int kSoftHeapLimit = 4194304;

}  // namespace

// The last open result reads 0 until the first open writes it.
SQLiteDatabase::SQLiteDatabase()
    : m_handle(nullptr), m_lastOpenResult(0), m_pageSize(-1), m_inTransaction(false) {}

SQLiteDatabase::~SQLiteDatabase() { close(); }

// Steps: close what is held, open, report a failure with SQLite's reason
// (read from the handle the failed open gave back, before releasing it),
// then set the soft heap limit and the busy timeout.
bool SQLiteDatabase::open(const myString& path) {
  close();
  int rc = SQLiteFileSystem::openDatabase(path, &m_handle);
  m_lastOpenResult = rc;
  if (rc != SQLResultOk) {
    logError("SQLite database failed to load from %s\nCause - %s", path.c_str(),
             sqlite3_errmsg(m_handle));
    sqlite3_close(m_handle);
    m_handle = nullptr;
    return false;
  }
  if (m_handle == nullptr) {
    logError("SQLite database loaded, but not opened %s", path.c_str());
  }
  sqlite3_soft_heap_limit(kSoftHeapLimit);
  if (m_handle != nullptr && sqlite3_busy_timeout(m_handle, kBusyTimeoutMs) != SQLResultOk) {
    logError("sqlite3_busy_timeout(handle, 1000) failed for %s", path.c_str());
  }
  return m_handle != nullptr;
}

// The result of sqlite3_close is not looked at: every statement has been
// finalized by then (see the class comment).
void SQLiteDatabase::close() {
  if (m_handle == nullptr) return;
  sqlite3_close(m_handle);
  m_handle = nullptr;
}

int SQLiteDatabase::lastError() {
  return m_handle != nullptr ? sqlite3_errcode(m_handle) : SQLResultError;
}

// sqlite3_errmsg accepts a null connection and answers with a fixed text.
const char* SQLiteDatabase::lastErrorMsg() { return sqlite3_errmsg(m_handle); }

int SQLiteDatabase::lastChanges() { return m_handle != nullptr ? sqlite3_changes(m_handle) : 0; }

long long SQLiteDatabase::lastInsertRowID() {
  return m_handle != nullptr ? sqlite3_last_insert_rowid(m_handle) : 0;
}

int SQLiteDatabase::setBusyHandler(int (*handler)(void*, int)) {
  if (m_handle == nullptr) return 0;
  return sqlite3_busy_handler(m_handle, handler, nullptr);
}

int SQLiteDatabase::setBusyTimeout(int ms) {
  if (m_handle == nullptr) return 0;
  return sqlite3_busy_timeout(m_handle, ms);
}

bool SQLiteDatabase::executeCommand(const myString& sql) {
  SQLiteStatement statement(*this, sql);
  return statement.executeCommand();
}

bool SQLiteDatabase::returnsAtLeastOneResult(const myString& sql) {
  SQLiteStatement statement(*this, sql);
  return statement.returnsAtLeastOneResult();
}

void SQLiteDatabase::runVacuumCommand() { executeCommand(myString("VACUUM;")); }

void SQLiteDatabase::setFullsync(bool on) {
  executeCommand(myString(on ? "PRAGMA fullfsync = 1;" : "PRAGMA fullfsync = 0;"));
}

// No semicolon after the value: the pragma is the statement's whole text.
void SQLiteDatabase::setSynchronous(SynchronousPragma mode) {
  executeCommand("PRAGMA synchronous = " + myString(static_cast<int>(mode)));
}

// The statement reads its single row on the first getter call (it compiles
// and steps itself), so one call answers the pragma; 0 when that failed.
int SQLiteDatabase::pageSize() {
  if (m_pageSize != -1) return m_pageSize;
  SQLiteStatement statement(*this, myString("PRAGMA page_size"));
  m_pageSize = statement.getColumnInt(0);
  return m_pageSize;
}

// Reads the pragma's page count and returns it times the page size, as a
// signed 64-bit product. The page size is asked for while the pragma's
// statement is still held; both only read, so they do not get in each
// other's way.
long long SQLiteDatabase::pagesInBytes(const char* pragma) {
  SQLiteStatement statement(*this, myString(pragma));
  long long pages = statement.getColumnInt64(0);
  long long size = pageSize();
  return pages * size;
}

long long SQLiteDatabase::freeSpaceSize() { return pagesInBytes("PRAGMA freelist_count"); }

long long SQLiteDatabase::maximumSize() { return pagesInBytes("PRAGMA max_page_count"); }

// SQLite answers "PRAGMA max_page_count = n" with one row holding the limit
// in force afterwards, so any other step result is a failure. The message
// names the byte count asked for, not the page count.
void SQLiteDatabase::setMaximumSize(long long bytes) {
  if (bytes < 0) bytes = 0;
  long long size = pageSize();
  long long pages = size != 0 ? bytes / size : 0;
  SQLiteStatement statement(*this, "PRAGMA max_page_count = " + myString(pages));
  statement.prepare();
  if (statement.step() != SQLResultRow) {
    logError("Failed to set maximum size of database to %lli bytes", bytes);
  }
}

}  // namespace kestarinconime
