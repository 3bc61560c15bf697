// SPDX-License-Identifier: Apache-2.0
// WordTripleTable: the learned word triples in the SQLite table `wordtriples`
// of the word-pair file, beside `wordpairs`, which it never touches. Every
// call opens its own connection and closes it before returning.
//
// The table is a persisted format: one row per triple, the three words as
// Unicode text (the code page bytes mapped to their code points, as the
// pairs store theirs; "" for a sentence start), the frequency and the stamp
// as integers, the triple unique. A file without the table reads as empty
// and gets the table on its first write.
#ifndef KESTARINCONIME_TRIPLES_WORDTRIPLETABLE_H
#define KESTARINCONIME_TRIPLES_WORDTRIPLETABLE_H

#include "containers/myString.h"
#include "storage/ContextDB.h"

namespace kestarinconime {

class WordTripleTable {
 public:
  // A stored row as read: each word as the UTF-16 units of the stored text
  // (at most kMaxPairWordLength of them; rows with a longer word are not
  // handed over), both numbers as stored. Valid during the call only.
  struct StoredRow {
    const unsigned short* word[3];
    int length[3];
    long long frequency;
    long long recency;
  };
  // What receives the rows of read, one call per row. take returns false to
  // end the read as failed (it has logged why).
  class RowSink {
   public:
    virtual ~RowSink() {}
    // Told, before the first row, how many rows the table holds (when
    // SQLite could count them), so that room can be made at once.
    virtual void expect(long long rows) { (void)rows; }
    virtual bool take(const StoredRow& row) = 0;
  };
  // One triple to write: the words as code page bytes with their lengths.
  struct Row {
    const char* word[3];
    unsigned length[3];
    int frequency;
    int recency;
  };
  // What hands flush its rows: count() of them, row(i) for i below it.
  class RowSource {
   public:
    virtual ~RowSource() {}
    virtual unsigned count() const = 0;
    virtual Row row(unsigned i) const = 0;
  };

  WordTripleTable() : m_fileKnown(false), m_fileDevice(0), m_fileInode(0) {}
  WordTripleTable(const WordTripleTable&) = delete;
  WordTripleTable& operator=(const WordTripleTable&) = delete;

  // The file's path becomes a copy of path. Returns false when the copy
  // could not be allocated; the table then has no path, and read and write
  // fail (SQLite would take an empty path for a temporary database).
  bool setDatabasePath(const myString& path);

  // Hands every row of the table to sink (none when the table is missing;
  // the table is not created here). A row with a word longer than
  // kMaxPairWordLength units, a NULL word, or a word SQLite cannot give as
  // UTF-16, is
  // skipped with one log line. Waits for locks held by other connections
  // at most busyBudgetMs milliseconds in all. Returns false, logged, when the
  // file could not be opened or read to its end, or sink refused a row.
  bool read(RowSink& sink, int busyBudgetMs);

  // Writes every row of source (a stored row of the same three words is
  // replaced) in one transaction, creating the table when missing. Waits for
  // locks held by other connections at most busyBudgetMs milliseconds in
  // all. Returns true only when the transaction committed; otherwise nothing
  // of it is in the file (logged).
  bool write(const RowSource& source, int busyBudgetMs);

  // Remembers which file the path names now (after a read or a write that
  // went through).
  void rememberFile();
  // Whether the path no longer names the remembered file: it was removed,
  // or another file was put in its place. False while nothing is
  // remembered.
  bool fileChanged() const;

 private:
  myString m_databasePath;
  bool m_fileKnown;  // whether the two numbers below name a file
  unsigned long long m_fileDevice;
  unsigned long long m_fileInode;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_TRIPLES_WORDTRIPLETABLE_H
