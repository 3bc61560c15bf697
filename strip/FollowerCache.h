// SPDX-License-Identifier: Apache-2.0
// FollowerCache: the followers of the busiest previous words, so that the
// step after such a word copies a list instead of walking its thousands of
// pairs in the context dictionary's tree (ContextDict::followers visits
// every pair of the previous word). An entry holds exactly what followers()
// gives for its word with kMaxFollowers slots (the list, the total) and is
// kept so through every pair the session learns (learned()); when the
// dictionary changed in any other way (a load, a write that took a count
// from the file: its revision moved) every entry is dropped. Only words
// with a full list are kept: a word with fewer followers is a short walk.
// A fixed table of kSlots entries, the least recently used one replaced.
// Allocates nothing. One object serves one call at a time.
#ifndef KESTARINCONIME_STRIP_FOLLOWERCACHE_H
#define KESTARINCONIME_STRIP_FOLLOWERCACHE_H

#include "context/ContextDict.h"
#include "storage/LearnedWord.h"

namespace kestarinconime {

class FollowerCache {
 public:
  static const int kSlots = 8;
  // The followers listed per word, the most frequent.
  static const int kMaxFollowers = 256;

  FollowerCache();
  FollowerCache(const FollowerCache&) = delete;
  FollowerCache& operator=(const FollowerCache&) = delete;

  // Lists the followers of prevWord (prevLength UTF-16 units) into out
  // (kMaxFollowers slots) and sets *total, with the result of
  // pairs->followers(prevWord, prevLength, out, kMaxFollowers, total):
  // from an entry when one is held, else by that call, keeping the result
  // when the list is full.
  int followers(ContextDict* pairs, const unsigned short* prevWord, int prevLength,
                ContextDict::PairFollower* out, long long* total);

  // Called after pairs->learnPairDeferred(prevWord, ..., word, ...), with
  // revisionBefore the pairs' revision() read just before it: brings the
  // entry of prevWord up to date from the pair's new count and stamp, or
  // drops it when its list can no longer be known without a walk. Drops
  // every entry when the dictionary changed by more than that pair.
  void learned(ContextDict* pairs, unsigned long long revisionBefore,
               const unsigned short* prevWord, int prevLength, const unsigned short* word,
               int wordLength);

  // The number of entries held (for tests).
  int held() const;

 private:
  struct Entry {
    char key[kMaxPairWordLength + 1];  // the previous word's key bytes
    unsigned keyLength;                // 0: a free entry
    long long lastUse;
    int count;
    long long total;
    ContextDict::PairFollower list[kMaxFollowers];
  };

  // Drops every entry when pairs moved since the entries were read.
  void syncWith(ContextDict* pairs);
  // The entry of the previous word's key bytes, or null.
  Entry* find(const char* key, unsigned length);
  // Puts f into the full list of e at its rank, dropping the last follower
  // when f ranks before it (nothing happens otherwise).
  static void place(Entry& e, const ContextDict::PairFollower& f);

  Entry entries[kSlots];
  unsigned long long revision;
  bool synced;
  long long uses;
  LearnedWord learnedWord;
  // Key bytes of the words of one call.
  char previousBytes[kMaxPairWordLength + 1];
  char wordBytes[kMaxPairWordLength + 1];
  char pairKey[2 * kMaxPairWordLength + 2];
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STRIP_FOLLOWERCACHE_H
