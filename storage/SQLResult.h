// The SQLite result codes that the storage layer and its callers compare
// with. Each constant equals SQLite's own code of the same meaning, so a
// code returned by SQLite can be compared with them directly.
#ifndef KESTARINCONIME_STORAGE_SQLRESULT_H
#define KESTARINCONIME_STORAGE_SQLRESULT_H

namespace kestarinconime {

extern const int SQLResultDone;    // 101, SQLITE_DONE: a statement has finished
extern const int SQLResultError;   // 1, SQLITE_ERROR
extern const int SQLResultOk;      // 0, SQLITE_OK
extern const int SQLResultRow;     // 100, SQLITE_ROW: a statement is on a row
extern const int SQLResultSchema;  // 17, SQLITE_SCHEMA
extern const int SQLResultFull;    // 13, SQLITE_FULL

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_SQLRESULT_H
