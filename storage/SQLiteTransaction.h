// SPDX-License-Identifier: Apache-2.0
// SQLiteTransaction: brackets work on a SQLiteDatabase in "BEGIN;" and
// "COMMIT;" or "ROLLBACK;". A transaction still active when the object goes
// is rolled back, so an early return leaves nothing half-written.
#ifndef KESTARINCONIME_STORAGE_SQLITETRANSACTION_H
#define KESTARINCONIME_STORAGE_SQLITETRANSACTION_H

namespace kestarinconime {

class SQLiteDatabase;

class SQLiteTransaction {
 public:
  // Remembers database, which must outlive the transaction; runs no SQL.
  explicit SQLiteTransaction(SQLiteDatabase& database);
  // Rolls back when still active.
  ~SQLiteTransaction();
  SQLiteTransaction(const SQLiteTransaction&) = delete;
  SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;

  // Runs "BEGIN;" unless already active; active only when it succeeded.
  void begin();
  // As begin, with "BEGIN IMMEDIATE;": the write lock is taken at once, so
  // that what the transaction reads stays as read until it ends.
  void beginImmediate();
  // When active, runs "COMMIT;" and ends the transaction even if that
  // failed. When not active, runs nothing.
  void commit();
  // As commit, with "ROLLBACK;".
  void rollback();
  // Ends the transaction without running any SQL.
  void stop();
  // Whether a "BEGIN;" succeeded and nothing has ended it since.
  bool isActive() const { return m_active; }

 private:
  // Runs sql unless active; active only when it succeeded.
  void start(const char* sql);
  // Runs sql when active, then ends the transaction whatever its result.
  void finish(const char* sql);

  SQLiteDatabase& m_database;  // the connection worked on
  bool m_active;               // between a successful begin and its end
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_SQLITETRANSACTION_H
