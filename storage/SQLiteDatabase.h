// SPDX-License-Identifier: Apache-2.0
// SQLiteDatabase: one connection to one SQLite database file. It opens the
// file with the busy timeout and soft heap limit the engine relies on,
// reports the connection's state and errors, and runs single commands,
// pragmas and size queries through statements.
//
// Every statement and transaction over a connection must be destroyed before
// the connection is closed: close uses sqlite3_close, which leaves a
// connection open while any of its statements is still compiled. Create the
// database object first and its statements after it, in the same scope.
#ifndef KESTARINCONIME_STORAGE_SQLITEDATABASE_H
#define KESTARINCONIME_STORAGE_SQLITEDATABASE_H

#include "containers/myString.h"

struct sqlite3;

namespace kestarinconime {

class SQLiteDatabase {
 public:
  // The values written into "PRAGMA synchronous = n".
  enum SynchronousPragma {
    SyncOff = 0,
    SyncNormal = 1,
    SyncFull = 2,
  };

  // How long a statement that meets a file locked by another connection
  // keeps retrying before it fails as busy; every open sets it.
  static const int kBusyTimeoutMs = 1000;

  // Closed; the page size is not read yet and no transaction is open.
  SQLiteDatabase();
  // Closes the connection.
  ~SQLiteDatabase();
  SQLiteDatabase(const SQLiteDatabase&) = delete;
  SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

  // Closes any connection still held, then opens (creating when missing) the
  // file at path, with a busy timeout of 1000 ms. Returns true when a
  // connection is held afterwards. Failures are logged with SQLite's reason.
  bool open(const myString& path);
  // Closes the connection, if any. The page-size cache and the transaction
  // flag are left alone.
  void close();

  // The connection's latest result code; 1 (SQLResultError) when closed.
  int lastError();
  // SQLite's message for the latest result; SQLite's text also when closed.
  const char* lastErrorMsg();
  // Rows changed by the latest INSERT, UPDATE or DELETE; 0 when closed.
  int lastChanges();
  // Row id of the latest INSERT; 0 when closed.
  long long lastInsertRowID();
  // Installs handler as the connection's busy handler (no user data).
  // Returns SQLite's result; 0 and nothing done when closed.
  int setBusyHandler(int (*handler)(void*, int));
  // Sets the busy timeout in milliseconds. Returns SQLite's result; 0 and
  // nothing done when closed.
  int setBusyTimeout(int ms);

  // Compiles sql, steps it once and finalizes it. True only when the step
  // finished the statement; a statement that yields a row counts as failed.
  bool executeCommand(const myString& sql);
  // Compiles sql, steps it once and finalizes it. True when it yields a row.
  bool returnsAtLeastOneResult(const myString& sql);
  // Runs "VACUUM;"; failures are only logged.
  void runVacuumCommand();
  // Sets "PRAGMA fullfsync" to 1 or 0; failures are only logged.
  void setFullsync(bool on);
  // Sets "PRAGMA synchronous" to the mode's value; failures are only logged.
  void setSynchronous(SynchronousPragma mode);
  // The page size in bytes, read once and cached for the object's lifetime
  // (across close and open). A failed read is cached as 0.
  int pageSize();
  // Bytes of the pages on the free list.
  long long freeSpaceSize();
  // Bytes the file may grow to (max_page_count times the page size).
  long long maximumSize();
  // Limits the file to bytes (negative taken as 0), rounded down to whole
  // pages. A pragma that does not answer with a row is logged.
  void setMaximumSize(long long bytes);

  // The connection, null while closed. Statements compile on it.
  sqlite3* handle() const { return m_handle; }
  // SQLite's result code of the latest open (0 on success); 0 before the
  // first open.
  int lastOpenResult() const { return m_lastOpenResult; }
  // Whether a SQLiteTransaction over this database is active.
  bool inTransaction() const { return m_inTransaction; }
  // Set and cleared by SQLiteTransaction only.
  void setInTransaction(bool active) { m_inTransaction = active; }

 private:
  // Reads one 64-bit pragma value and multiplies it by the page size.
  long long pagesInBytes(const char* pragma);

  sqlite3* m_handle;     // null while closed
  int m_lastOpenResult;  // result of the latest open
  int m_pageSize;        // cached "PRAGMA page_size"; -1 until read
  bool m_inTransaction;  // maintained by SQLiteTransaction
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_SQLITEDATABASE_H
