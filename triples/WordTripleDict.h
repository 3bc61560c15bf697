// SPDX-License-Identifier: Apache-2.0
// WordTripleDict: which word the user committed after which two words, how
// often and how recently, held in memory for next-word proposals and kept in
// the table `wordtriples` of the word-pair file (WordTripleTable).
//
// A triple (w1, w2, w3) is three words; an empty w1 (and w2) marks a sentence
// start: ("", "", w) is the first word of a sentence, ("", w1, w2) its second.
// A triple with an empty third word, or with an empty second word after a
// non-empty first one, is refused. Words obey the word-pair rules: the
// Arabic combining marks are dropped, a word with any other unit outside the
// alphabet (see LearnedWord) or longer than kMaxPairWordLength units is
// refused, and so is a non-empty word that holds nothing but marks. Words
// are held as lower-case code page bytes and handed back as UTF-16 of them.
// A frequency stops at 65535.
//
// Learning changes memory at once and marks the triple unwritten; flush
// writes every unwritten triple in one transaction. Durability bound: a
// process killed at any moment loses at most the triples learned (or
// learned again) since the last flush that returned 0, and the file is never
// left half-written (SQLite's journal). The caller decides when to flush
// (the strip flushes at sentence ends, after an idle time and at close).
//
// A load that fails (file locked past the busy timeout, unreadable, not a
// database) leaves the dictionary unloaded: it writes nothing, so stored
// counts are never overwritten by smaller ones, and flush tries the load
// again, at most once a second (learn never touches the file). What was
// learned meanwhile is merged with the stored triples when a load succeeds
// (frequencies added and capped, the later stamp kept) and written by the
// next flush.
//
// One object serves one call at a time. Each process counts in its own
// memory and a flush writes its numbers whole, so two processes learning
// into one file keep the counts of whichever flushed last.
#ifndef KESTARINCONIME_TRIPLES_WORDTRIPLEDICT_H
#define KESTARINCONIME_TRIPLES_WORDTRIPLEDICT_H

#include <stddef.h>
#include <stdint.h>

#include "containers/myString.h"
#include "storage/ContextDB.h"
#include "storage/LearnedWord.h"
#include "triples/WordBlock.h"
#include "triples/WordTripleTable.h"

namespace kestarinconime {

// One third word of followers(): its UTF-16 units (lower case), its count and
// the stamp it was last learned with.
struct TripleFollower {
  unsigned short word[kMaxPairWordLength + 1];  // UTF-16, zero-terminated
  int length;                                   // units
  int frequency;                                // 1..65535
  int recency;                                  // stamp it was last learned with
};

class WordTripleDict {
 public:
  // A clock in milliseconds; only differences between its readings count.
  typedef long long (*MillisecondClock)();

  // An empty, unloaded dictionary without a file. clock paces the retries of
  // a failed load.
  explicit WordTripleDict(MillisecondClock clock = &WordTripleDict::steadyMilliseconds);
  // Flushes what it can (loading first when unloaded), waiting at most one
  // busy timeout, then releases everything. The file stays.
  ~WordTripleDict();
  WordTripleDict(const WordTripleDict&) = delete;
  WordTripleDict& operator=(const WordTripleDict&) = delete;

  // The default clock: std::chrono::steady_clock in milliseconds.
  static long long steadyMilliseconds();

  // Remembers path and loads the table `wordtriples` of the file there (a
  // file without the table loads as empty and is not written to). Returns
  // false, logged, when the file cannot be read; the dictionary then works
  // in memory and retries the load later (see above). An unloaded
  // dictionary may be opened again (the load is then tried at once); a
  // loaded one refuses, returning false.
  bool open(const char* path);

  // Learns (w1, w2, w3), UTF-16 units with their lengths (a negative
  // length, or a null word, counts as the empty word): frequency + 1
  // (capped at 65535), stamp recency, in memory at once; the file is written
  // by the next flush. Returns false, logged, with nothing changed, when the
  // triple is refused (see above; one log line) or memory cannot be had.
  bool learn(const unsigned short* w1, int l1, const unsigned short* w2, int l2,
             const unsigned short* w3, int l3, int recency);

  // Writes every unwritten triple in one transaction, waiting at most one
  // busy timeout in all; every triple held when the path no longer names
  // the file read or written before (removed, or replaced by another).
  // Returns how many stay unwritten: 0 after a commit; all of them when the
  // file is busy, unreadable or not loaded.
  int flush();

  // Triples learned since they were last written.
  int unwrittenCount() const { return static_cast<int>(dirtyCount); }

  // The third words learned after (w1, w2), most frequent first (ties: the
  // latest stamp first, then the word's bytes ascending), at most maxOut of
  // them into out (maxOut slots); *total (when not null) receives the sum of
  // the frequencies of all followers of (w1, w2), whatever maxOut. Returns the
  // number placed: 0 for maxOut 0 or less, and 0 with total 0 for a
  // context never learned or refused by the word rules. The context's words
  // follow the rules of learn. Allocates nothing and touches no file.
  int followers(const unsigned short* w1, int l1, const unsigned short* w2, int l2,
                TripleFollower* out, int maxOut, long long* total);

  // Triples held.
  size_t size() const { return tripleCount; }
  // Whether the stored triples are in memory (the last load, or an earlier
  // one, succeeded). Only then is anything written.
  bool isLoaded() const { return loaded; }
  // Bytes of memory held for the triples, words and indexes (allocated
  // capacity, not counting the allocator's own overhead).
  size_t memoryBytes() const;

 private:
  // One triple: its context, its third word (an offset in the word block),
  // its stamp and count, and whether the file lacks these numbers.
  struct Triple {
    uint32_t context;
    uint32_t word3;
    int32_t recency;
    uint16_t frequency;
    uint8_t unwritten;
    uint8_t unused;
  };
  // One context (w1, w2) as word offsets, with its followers' triple
  // indices in rank order (see ranksBefore) and their summed frequency. A
  // context with one follower holds its index in place (capacity 0).
  struct Context {
    uint32_t word1;
    uint32_t word2;
    uint32_t count;
    uint32_t capacity;
    uint64_t total;
    union {
      uint32_t single;
      uint32_t* followers;
    };
  };
  // How put changes a triple it finds or makes.
  enum PutMode {
    kLearn,  // frequency + 1, the new stamp, unwritten, rank order kept
    kMerge,  // frequencies added, the later stamp, unwritten, rank order kept
    kStored  // as kMerge but written, followers appended (sortFollowers orders them)
  };
  // The rows of one load (defined with it).
  class LoadSink;
  // The unwritten triples as rows of the table (defined with flush).
  class UnwrittenRows;

  // Converts the three words into bytes (buffers of kMaxPairWordLength + 1)
  // and checks the triple's shape; false, with *reason set, when refused.
  // The third word may be absent (null) for a context only.
  bool convertTriple(const unsigned short* const units[3], const int counts[3],
                     char bytes[3][kMaxPairWordLength + 1], unsigned lengths[3],
                     const char** reason);
  // The offsets of the three converted words in the block, added when
  // missing; false, logged, when memory cannot be had (words added before
  // stay, unused).
  bool internWords(const char* const bytes[3], const unsigned lengths[3], uint32_t word[3]);
  // Finds or makes the triple of the three word offsets and changes it by
  // mode. False, logged, with nothing changed, when memory cannot be had.
  // knownContext, when given, holds the context of (word[0], word[1]) if the
  // caller knows it (else kNone) and receives it on success.
  bool put(const uint32_t word[3], unsigned frequency, int recency, PutMode mode,
           uint32_t* knownContext = nullptr);
  // The key of a held context, (word1, word2), and of a held triple,
  // (context, word3), as the two tables hash them.
  void keyOfContext(uint32_t i, uint32_t* a, uint32_t* b) const {
    *a = contexts[i].word1;
    *b = contexts[i].word2;
  }
  void keyOfTriple(uint32_t i, uint32_t* a, uint32_t* b) const {
    *a = triples[i].context;
    *b = triples[i].word3;
  }
  // Index of the context or triple, kNone when not held.
  uint32_t findContext(uint32_t word1, uint32_t word2) const;
  uint32_t findTriple(uint32_t context, uint32_t word3) const;
  // Whether triple a ranks before triple b among one context's followers:
  // higher frequency, then later stamp, then smaller word bytes.
  bool ranksBefore(uint32_t a, uint32_t b) const;
  // The follower array of c (its one slot when held in place).
  uint32_t* followersOf(Context& c) { return c.capacity == 0 ? &c.single : c.followers; }
  const uint32_t* followersOf(const Context& c) const {
    return c.capacity == 0 ? &c.single : c.followers;
  }
  // Makes room for one more follower of c; false, logged, when it cannot.
  bool reserveFollower(Context& c);
  // Places triple t among c's followers by rank; from is its position there
  // or c.count when it is new (c.count then already counts it).
  void placeFollower(Context& c, uint32_t t, uint32_t from);
  // Makes room, in an empty dictionary, for the triples of a table of rows
  // rows; a failure only leaves the room to be made as they come.
  void reserveForRows(long long rows);
  // Sorts every context's followers by rank (after kStored puts).
  void sortFollowers();
  // Reads the file into a fresh dictionary, merges what this one holds into
  // it and takes its content; false (logged, nothing changed) when the read
  // or the merge fails. Waits at most busyBudgetMs for locks.
  bool load(int busyBudgetMs);
  // Loads when unloaded with a path and a second has passed since the last
  // failed load (ignoring the interval when due is false); returns loaded.
  bool loadWhenDue(bool honourInterval, int busyBudgetMs);
  // Writes the unwritten triples with at most busyBudgetMs of waiting; all
  // of them when the file was removed or replaced since it was read or
  // written.
  int writeUnwritten(int busyBudgetMs);
  // Marks every triple unwritten (the file is not the one written to);
  // when the marks cannot grow, logged, the unwritten ones stay as they are.
  void markEveryTripleUnwritten();
  // Exchanges every held triple, word and index with other's.
  void swapContents(WordTripleDict& other);
  // Releases every block.
  void release();

  static const uint32_t kNone = 0xFFFFFFFFu;

  MillisecondClock clock;
  bool loaded;
  long long lastFailedLoad;
  myString databasePath;
  WordTripleTable table;
  LearnedWord rules;
  WordBlock words;

  Triple* triples;
  uint32_t tripleCount;
  uint32_t tripleCapacity;
  Context* contexts;
  uint32_t contextCount;
  uint32_t contextCapacity;
  size_t followerBytes;  // bytes of the follower arrays
  // Open addressing over (context, word3) and over (word1, word2): each slot
  // holds an index + 1, 0 when empty; the sizes are powers of two, at most
  // 3/4 used.
  uint32_t* tripleSlots;
  uint32_t tripleSlotCount;
  uint32_t* contextSlots;
  uint32_t contextSlotCount;
  // The unwritten triples, by index, each once.
  uint32_t* dirty;
  uint32_t dirtyCount;
  uint32_t dirtyCapacity;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_TRIPLES_WORDTRIPLEDICT_H
