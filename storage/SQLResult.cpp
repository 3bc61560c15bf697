// SPDX-License-Identifier: Apache-2.0
// Checks the result-code constants against SQLite's own header, so that
// they can never drift from the codes SQLite returns.
#include "storage/SQLResult.h"

#include <sqlite3.h>

namespace kestarinconime {

static_assert(SQLResultDone == SQLITE_DONE && SQLResultError == SQLITE_ERROR &&
                  SQLResultOk == SQLITE_OK && SQLResultRow == SQLITE_ROW &&
                  SQLResultSchema == SQLITE_SCHEMA && SQLResultFull == SQLITE_FULL &&
                  SQLResultBusy == SQLITE_BUSY && SQLResultNoMem == SQLITE_NOMEM,
              "SQLite's result codes are part of the stored contract");

}  // namespace kestarinconime
