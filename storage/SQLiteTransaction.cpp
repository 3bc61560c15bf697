// SPDX-License-Identifier: Apache-2.0
// The transaction guard over a SQLiteDatabase.
#include "storage/SQLiteTransaction.h"

#include "containers/myString.h"
#include "storage/SQLiteDatabase.h"

namespace kestarinconime {

SQLiteTransaction::SQLiteTransaction(SQLiteDatabase& database)
    : m_database(database), m_active(false) {}

SQLiteTransaction::~SQLiteTransaction() {
  if (m_active) rollback();
}

// The database's flag mirrors this object's state, so that it tells whether
// the connection is inside a transaction opened through here.
void SQLiteTransaction::begin() { start("BEGIN;"); }

void SQLiteTransaction::beginImmediate() { start("BEGIN IMMEDIATE;"); }

void SQLiteTransaction::start(const char* sql) {
  if (m_active) return;
  m_active = m_database.executeCommand(myString(sql));
  m_database.setInTransaction(m_active);
}

void SQLiteTransaction::commit() { finish("COMMIT;"); }

void SQLiteTransaction::rollback() { finish("ROLLBACK;"); }

void SQLiteTransaction::stop() {
  m_active = false;
  m_database.setInTransaction(false);
}

// A failed "COMMIT;" or "ROLLBACK;" has been logged by the statement layer;
// the object's part ends either way. A transaction SQLite still holds open
// then ends with the connection, which rolls it back on close.
void SQLiteTransaction::finish(const char* sql) {
  if (!m_active) return;
  m_database.executeCommand(myString(sql));
  stop();
}

}  // namespace kestarinconime
