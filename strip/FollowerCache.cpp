// SPDX-License-Identifier: Apache-2.0
// The busiest previous words' followers, kept exact through learning.
#include "strip/FollowerCache.h"

#include <string.h>

#include "storage/WordPair.h"

namespace kestarinconime {

FollowerCache::FollowerCache() : revision(0), synced(false), uses(0) {
  for (int i = 0; i < kSlots; i++) entries[i].keyLength = 0;
}

int FollowerCache::held() const {
  int n = 0;
  for (int i = 0; i < kSlots; i++) n += entries[i].keyLength > 0;
  return n;
}

void FollowerCache::syncWith(ContextDict* pairs) {
  if (synced && pairs->revision() == revision) return;
  for (int i = 0; i < kSlots; i++) entries[i].keyLength = 0;
  revision = pairs->revision();
  synced = true;
}

FollowerCache::Entry* FollowerCache::find(const char* key, unsigned length) {
  for (int i = 0; i < kSlots; i++) {
    Entry& e = entries[i];
    if (e.keyLength == length && memcmp(e.key, key, length) == 0) return &e;
  }
  return nullptr;
}

// A word the dictionary cannot hold has no followers; the call says so
// itself. The least recently used entry (a free one first) takes a new full
// list.
int FollowerCache::followers(ContextDict* pairs, const unsigned short* prevWord, int prevLength,
                             ContextDict::PairFollower* out, long long* total) {
  syncWith(pairs);
  unsigned length = 0;
  if (prevWord != nullptr && prevLength > 0 &&
      learnedWord.convert(prevWord, prevLength, previousBytes, &length) ==
          LearnedWord::kConverted &&
      length > 0) {
    Entry* e = find(previousBytes, length);
    if (e != nullptr) {
      e->lastUse = ++uses;
      memcpy(out, e->list, sizeof(ContextDict::PairFollower) * e->count);
      if (total != nullptr) *total = e->total;
      return e->count;
    }
  }
  long long sum = 0;
  const int count = pairs->followers(prevWord, prevLength, out, kMaxFollowers, &sum);
  if (total != nullptr) *total = sum;
  if (count < kMaxFollowers || length == 0) return count;
  Entry* slot = &entries[0];
  for (int i = 0; i < kSlots && slot->keyLength > 0; i++) {
    if (entries[i].keyLength == 0 || entries[i].lastUse < slot->lastUse) slot = &entries[i];
  }
  memcpy(slot->key, previousBytes, length);
  slot->keyLength = length;
  slot->lastUse = ++uses;
  slot->count = count;
  slot->total = sum;
  memcpy(slot->list, out, sizeof(ContextDict::PairFollower) * count);
  return count;
}

void FollowerCache::place(Entry& e, const ContextDict::PairFollower& f) {
  int at = e.count;
  while (at > 0 && ContextDict::followerRanksBefore(f, e.list[at - 1])) at--;
  if (at >= kMaxFollowers) return;
  const int last = e.count < kMaxFollowers ? e.count : kMaxFollowers - 1;
  memmove(&e.list[at + 1], &e.list[at], sizeof(ContextDict::PairFollower) * (last - at));
  e.list[at] = f;
  if (e.count < kMaxFollowers) e.count++;
}

// One learned pair changes one follower of one word, and only raises it
// (its count grows, its stamp is the caller's): the top kMaxFollowers stay
// the old ones with it moved up, or with it in place of the last one. A
// follower whose rank fell (a stamp older than the one it had), or one not
// listed whose count has reached the cap (its old count is then unknown),
// leaves a list that only a walk can tell: that entry is dropped.
void FollowerCache::learned(ContextDict* pairs, unsigned long long revisionBefore,
                            const unsigned short* prevWord, int prevLength,
                            const unsigned short* word, int wordLength) {
  if (!synced || revisionBefore != revision) {
    syncWith(pairs);
    return;
  }
  const unsigned long long now = pairs->revision();
  if (now == revisionBefore) return;
  if (now != revisionBefore + 1) {
    syncWith(pairs);
    return;
  }
  revision = now;
  unsigned previousLength = 0, length = 0;
  if (learnedWord.convert(prevWord, prevLength, previousBytes, &previousLength) !=
          LearnedWord::kConverted ||
      previousLength == 0)
    return;
  Entry* e = find(previousBytes, previousLength);
  if (e == nullptr) return;
  // The pair changed in the tree, so both words converted; a follower that
  // converts to nothing is one followers() does not list.
  if (learnedWord.convert(word, wordLength, wordBytes, &length) != LearnedWord::kConverted ||
      length == 0)
    return;
  WordPair::writeKey(previousBytes, previousLength, wordBytes, length, pairKey);
  TernarySearchTree<int>& tree = pairs->pairTree();
  const int index = tree.search(reinterpret_cast<const unsigned char*>(pairKey));
  if (index < 0 || static_cast<unsigned>(index) >= tree.items.m_count) {
    e->keyLength = 0;
    return;
  }
  const int value = tree.items[static_cast<unsigned>(index)]->value;
  ContextDict::PairFollower f;
  learnedWord.toUnits(wordBytes, length, f.word);
  f.length = static_cast<int>(length);
  f.frequency = static_cast<int>(WordPair::frequencyOf(value));
  f.recency = WordPair::recencyOf(value);
  int listed = -1;
  for (int i = 0; i < e->count && listed < 0; i++) {
    const ContextDict::PairFollower& g = e->list[i];
    if (g.length == f.length && memcmp(g.word, f.word, sizeof(unsigned short) * length) == 0)
      listed = i;
  }
  if (listed >= 0) {
    const ContextDict::PairFollower old = e->list[listed];
    if (ContextDict::followerRanksBefore(old, f)) {
      e->keyLength = 0;
      return;
    }
    e->total += f.frequency - old.frequency;
    memmove(&e->list[listed], &e->list[listed + 1],
            sizeof(ContextDict::PairFollower) * (e->count - listed - 1));
    e->count--;
    place(*e, f);
    return;
  }
  if (static_cast<unsigned>(f.frequency) >= WordPair::kMaxFrequency) {
    e->keyLength = 0;
    return;
  }
  e->total += 1;
  place(*e, f);
}

}  // namespace kestarinconime
