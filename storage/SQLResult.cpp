// Definitions of the result-code constants, taken from SQLite's own header so
// that they can never drift from the codes SQLite returns.
#include "storage/SQLResult.h"

#include <sqlite3.h>

namespace kestarinconime {

static_assert(SQLITE_DONE == 101 && SQLITE_ERROR == 1 && SQLITE_OK == 0 && SQLITE_ROW == 100 &&
                  SQLITE_SCHEMA == 17 && SQLITE_FULL == 13,
              "SQLite's result codes are part of the stored contract");

extern const int SQLResultDone = SQLITE_DONE;
extern const int SQLResultError = SQLITE_ERROR;
extern const int SQLResultOk = SQLITE_OK;
extern const int SQLResultRow = SQLITE_ROW;
extern const int SQLResultSchema = SQLITE_SCHEMA;
extern const int SQLResultFull = SQLITE_FULL;

}  // namespace kestarinconime
