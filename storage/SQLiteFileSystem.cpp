// SPDX-License-Identifier: Apache-2.0
// Opening database files with SQLite's default file-system layer.
#include "storage/SQLiteFileSystem.h"

#include <sqlite3.h>

namespace kestarinconime {

// Nothing to register: the default layer is the one every connection uses.
void SQLiteFileSystem::registerSQLiteVFS() {}

// Flags 6 are SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; the null layer name
// selects SQLite's default one.
int SQLiteFileSystem::openDatabase(const myString& path, sqlite3** handle) {
  static_assert((SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) == 6, "open flags");
  return sqlite3_open_v2(path.c_str(), handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
}

}  // namespace kestarinconime
