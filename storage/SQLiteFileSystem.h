// SPDX-License-Identifier: Apache-2.0
// SQLiteFileSystem: the one call through which a database file is opened.
// Connections use SQLite's default file-system layer; nothing of our own is
// registered.
#ifndef KESTARINCONIME_STORAGE_SQLITEFILESYSTEM_H
#define KESTARINCONIME_STORAGE_SQLITEFILESYSTEM_H

#include "containers/myString.h"

struct sqlite3;

namespace kestarinconime {

class SQLiteFileSystem {
 public:
  SQLiteFileSystem() {}

  // Registers no file-system layer: SQLite's default one serves every
  // connection. Kept so that callers have one place to change that.
  static void registerSQLiteVFS();

  // Opens (and creates when missing) the file at path for reading and
  // writing, handing the path's bytes to SQLite unchanged. Returns SQLite's
  // result code; SQLite stores the new connection, or null, through handle.
  // On failure a non-null handle may come back and must still be closed.
  static int openDatabase(const myString& path, sqlite3** handle);
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_SQLITEFILESYSTEM_H
