// SPDX-License-Identifier: Apache-2.0
// ContextDB: the learned word pairs of the context dictionary in the SQLite
// table `wordpairs` of one database file. The dictionary loads every stored
// pair once when it opens and adds what it learns to the stored counts.
// Every call opens its own connection and closes it before returning, so
// other connections can use the file between calls. Failures are logged;
// the reads and the batch writes also say whether they went through, so
// that the dictionary keeps what did not reach the file and goes on from
// memory.
//
// The table is the file's persisted format: the words are stored as Unicode
// text (the Windows-1256 bytes mapped to their code points), the numbers as
// integers, one row per pair, with no uniqueness over the pair (a batch
// write folds the rows of a pair it writes into one). An index over
// (word1, word2) is added when missing, so that a write finds its rows.
#ifndef KESTARINCONIME_STORAGE_CONTEXTDB_H
#define KESTARINCONIME_STORAGE_CONTEXTDB_H

#include "containers/myString.h"

namespace kestarinconime {

class SQLiteDatabase;

// The longest word a pair holds, in UTF-16 units (one code page byte each in
// a word-pair key). Longer words are not learned, and a stored row holding
// one is skipped at load.
const int kMaxPairWordLength = 128;

class ContextDB {
 public:
  // An empty database path.
  ContextDB();
  // Releases the path; no database work.
  ~ContextDB();
  ContextDB(const ContextDB&) = delete;
  ContextDB& operator=(const ContextDB&) = delete;

  // The file's path becomes a copy of path, handed to SQLite byte for byte.
  void setDatabasePath(myString& path);
  // One stored row as read: both words as code page bytes (one per UTF-16
  // unit of the stored text: the Arabic letters as their bytes, any other
  // unit as its low 8 bits, so a byte may be 0) and as the stored UTF-16
  // units, the frequency as stored but brought into 0..65535, and the
  // recency as stored. The words are valid only during the call that hands
  // the row over.
  struct Row {
    const char* word1;
    unsigned length1;
    const char* word2;
    unsigned length2;
    int frequency;
    int recency;
    const unsigned short* units1;
    unsigned unitCount1;
    const unsigned short* units2;
    unsigned unitCount2;
  };
  // What receives the rows of readFromDB, one call per row in the order
  // SQLite returns them. take returns false to end the read as failed (it
  // has logged why, an allocation say).
  class RowSink {
   public:
    virtual ~RowSink() {}
    virtual bool take(const Row& row) = 0;
  };

  // Creates the file, the table and the pair index when missing (a failed
  // index is logged, "ContextDB::readFromDB:index not created", and reading
  // goes on), waiting at most busyTimeoutMs on a busy file, then hands
  // every stored row to sink, its columns found by their names (a table
  // without one of them fails the read). A row with a word longer than
  // kMaxPairWordLength is skipped, one log line per row. Returns 0 when
  // every row was read; -1 when the file could not be opened or read to its
  // end (locked past the busy timeout, not a database, ...) or sink refused
  // a row, each failure logged, with the rows before the failure handed
  // over. A pair index that cannot be made is no failure of the read.
  int readFromDB(RowSink& sink, int busyTimeoutMs = kBusyTimeoutMs);
  // How long a read or write waits on a file locked by another connection
  // unless told otherwise.
  static const int kBusyTimeoutMs = 1000;
  // Stores one pair inside a transaction: isUpdate rewrites the numbers of
  // the rows holding the pair and, when no row holds it (an earlier write of
  // it failed), inserts it with these numbers; otherwise a row is added. The
  // table must exist (readFromDB creates it). A failure is logged and rolls
  // back everything this call wrote.
  void writeToDB(const myString& word1, const myString& word2, int frequency, int recency,
                 bool isUpdate);

  // The pairs addPairs writes, each a word-pair key (first word, ";",
  // second word; code page bytes) with the frequency to add to the stored
  // one and the recency to store.
  class PairBatch {
   public:
    virtual ~PairBatch() {}
    virtual unsigned count() const = 0;
    virtual const char* key(unsigned i) const = 0;
    virtual unsigned addedFrequency(unsigned i) const = 0;
    virtual int recency(unsigned i) const = 0;
    // Called for every pair once the transaction has committed, with the
    // frequency the file now holds for it.
    virtual void stored(unsigned i, unsigned frequency) = 0;
  };
  // Adds every pair of batch to the table in one transaction that takes the
  // write lock first, waiting at most busyTimeoutMs on a busy file. Each
  // pair's rows are read inside the transaction: their frequencies (each
  // taken as 0..65535) and the added one are summed, capped at 65535, and
  // stored with the pair's recency in the first row, the other rows of the
  // pair deleted; a pair without a row is inserted. So two writers on one
  // file add up their counts. Returns true when it committed (then stored
  // has been called for every pair); false, logged, with nothing written.
  bool addPairs(PairBatch& batch, int busyTimeoutMs);

  // Whether the path no longer names the file the last complete read
  // found there (removed, or replaced by another file). False before any
  // complete read.
  bool fileWasReplaced() const;
  // addPairs into whatever file the path names now, creating it and the
  // table when missing; on success the path's file is the one remembered.
  bool addPairsToNewFile(PairBatch& batch, int busyTimeoutMs);

  // The side file: the pairs a close could not write to the table, kept
  // beside it at the database path followed by kSideFileSuffix, as an
  // SQLite file holding a wordpairs table of the same shape whose
  // frequencies are the counts the table lacks.
  static constexpr const char* kSideFileSuffix = "-unwritten";
  myString sideFilePath() const;
  // Adds the pairs of batch to the side file (created when missing) as
  // addPairs adds them to the table. Returns true when they are in it,
  // synced.
  bool saveToSideFile(PairBatch& batch, int busyTimeoutMs);
  // When a side file exists, adds its rows to the table (frequencies added
  // and capped, the later stamp) and removes it, in one transaction over
  // both files. Returns the number of rows merged, 0 without a side file,
  // -1 (logged) when the merge did not go through; then both files are as
  // they were.
  int mergeSideFile(int busyTimeoutMs);

 private:
  // addPairs on the file at path, creating the table first when asked.
  bool addPairsTo(const myString& path, bool createTable, PairBatch& batch, int busyTimeoutMs);
  // The merge inside its transaction, the side file attached as "side".
  int mergeAttached(SQLiteDatabase& database);

  // Remembers the identity of the file the path names now.
  void rememberFile();

  myString m_databasePath;  // empty until setDatabasePath
  // The identity (device, inode) of the file the last complete read found.
  bool m_fileKnown;
  unsigned long long m_fileDevice;
  unsigned long long m_fileInode;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_CONTEXTDB_H
