// SPDX-License-Identifier: Apache-2.0
// The SQLite result codes that the storage layer and its callers compare
// with. Each constant equals SQLite's own code of the same meaning, so a
// code returned by SQLite can be compared with them directly; they are
// constant expressions, usable in a switch. The storage layer and the code
// that goes through it compare with these names; only code outside the
// layer that calls sqlite3 itself (a test's second connection, a tool that
// reads a file directly) uses SQLITE_*.
#ifndef KESTARINCONIME_STORAGE_SQLRESULT_H
#define KESTARINCONIME_STORAGE_SQLRESULT_H

namespace kestarinconime {

inline constexpr int SQLResultDone = 101;   // SQLITE_DONE: a statement has finished
inline constexpr int SQLResultError = 1;    // SQLITE_ERROR
inline constexpr int SQLResultOk = 0;       // SQLITE_OK
inline constexpr int SQLResultRow = 100;    // SQLITE_ROW: a statement is on a row
inline constexpr int SQLResultSchema = 17;  // SQLITE_SCHEMA
inline constexpr int SQLResultFull = 13;    // SQLITE_FULL
inline constexpr int SQLResultBusy = 5;     // SQLITE_BUSY: another connection holds a lock
inline constexpr int SQLResultNoMem = 7;    // SQLITE_NOMEM: an allocation failed

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_SQLRESULT_H
