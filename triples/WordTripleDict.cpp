// SPDX-License-Identifier: Apache-2.0
// The word-triple dictionary: the triples in memory (words, contexts,
// triples and their two hash tables), learning, the followers of a context,
// and loading from and flushing to the word-triple table.
#include "triples/WordTripleDict.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/Log.h"
#include "storage/SQLiteDatabase.h"

namespace kestarinconime {

namespace {

// A failed load is tried again after this many milliseconds at the earliest.
const long long kLoadRetryInterval = 1000;
// The largest frequency a triple holds.
const unsigned kMaxFrequency = 0xFFFF;
// First sizes of the arrays; all double from there.
const uint32_t kFirstTriples = 1024;
const uint32_t kFirstSlots = 2048;
const uint32_t kFirstFollowers = 4;

// A 64-bit finaliser (MurmurHash3's) over the two numbers of a key.
uint32_t hashPair(uint32_t a, uint32_t b) {
  uint64_t k = (static_cast<uint64_t>(a) << 32) | b;
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return static_cast<uint32_t>(k);
}

// The slot of the key (a, b) in an open-addressing table whose slots hold an
// index + 1, or the empty slot where it would go. keyOf(index, &a, &b)
// gives the key of a held index. The table is never full.
template <typename KeyOf>
uint32_t probe(const uint32_t* slots, uint32_t slotCount, uint32_t a, uint32_t b, KeyOf keyOf) {
  const uint32_t mask = slotCount - 1;
  for (uint32_t i = hashPair(a, b) & mask;; i = (i + 1) & mask) {
    if (slots[i] == 0) return i;
    uint32_t ka;
    uint32_t kb;
    keyOf(slots[i] - 1, &ka, &kb);
    if (ka == a && kb == b) return i;
  }
}

// Makes room in a table for wanted keys at 3/4 load, doubling it and
// placing every key again. False, logged, when the table cannot be had.
template <typename KeyOf>
bool reserveSlots(uint32_t** slots, uint32_t* slotCount, uint64_t wanted, KeyOf keyOf) {
  if (wanted * 4 <= static_cast<uint64_t>(*slotCount) * 3) return true;
  uint64_t grownCount = *slotCount > 0 ? static_cast<uint64_t>(*slotCount) * 2 : kFirstSlots;
  while (wanted * 4 > grownCount * 3 && grownCount <= 0x80000000ULL) grownCount *= 2;
  if (grownCount > 0x80000000ULL || grownCount > SIZE_MAX / sizeof(uint32_t)) {
    logError("WordTripleDict:a table is full (%u slots)", *slotCount);
    return false;
  }
  uint32_t* grown = static_cast<uint32_t*>(calloc(grownCount, sizeof(uint32_t)));
  if (grown == nullptr) {
    logError("WordTripleDict:Failed allocating %llu slots",
             static_cast<unsigned long long>(grownCount));
    return false;
  }
  for (uint32_t j = 0; j < *slotCount; j++) {
    const uint32_t slot = (*slots)[j];
    if (slot == 0) continue;
    uint32_t a;
    uint32_t b;
    keyOf(slot - 1, &a, &b);
    grown[probe(grown, static_cast<uint32_t>(grownCount), a, b, keyOf)] = slot;
  }
  free(*slots);
  *slots = grown;
  *slotCount = static_cast<uint32_t>(grownCount);
  return true;
}

// Makes room in an array for wanted elements, doubling it from first.
// False, logged, when it cannot grow.
template <typename T>
bool reserveElements(T** array, uint32_t* capacity, uint64_t wanted, uint32_t first,
                     const char* what) {
  if (wanted <= *capacity) return true;
  uint64_t grown = *capacity > 0 ? static_cast<uint64_t>(*capacity) * 2 : first;
  while (grown < wanted) grown *= 2;
  // The byte count must fit size_t too (32 bits on 32-bit ARM).
  if (grown > 0xFFFFFFFEULL || grown > SIZE_MAX / sizeof(T)) {
    logError("WordTripleDict:the %s are full (%u)", what, *capacity);
    return false;
  }
  T* larger = static_cast<T*>(realloc(*array, grown * sizeof(T)));
  if (larger == nullptr) {
    logError("WordTripleDict:Failed allocating %llu %s", static_cast<unsigned long long>(grown),
             what);
    return false;
  }
  *array = larger;
  *capacity = static_cast<uint32_t>(grown);
  return true;
}

}  // namespace

WordTripleDict::WordTripleDict(MillisecondClock clock)
    : clock(clock),
      loaded(false),
      lastFailedLoad(0),
      triples(nullptr),
      tripleCount(0),
      tripleCapacity(0),
      contexts(nullptr),
      contextCount(0),
      contextCapacity(0),
      followerBytes(0),
      tripleSlots(nullptr),
      tripleSlotCount(0),
      contextSlots(nullptr),
      contextSlotCount(0),
      dirty(nullptr),
      dirtyCount(0),
      dirtyCapacity(0) {}

// One budget serves the last load (when the dictionary is unloaded) and the
// write after it.
WordTripleDict::~WordTripleDict() {
  if (databasePath.length() > 0 && tripleCount > 0) {
    const long long start = steadyMilliseconds();
    if (loadWhenDue(false, SQLiteDatabase::kBusyTimeoutMs)) {
      long long left = SQLiteDatabase::kBusyTimeoutMs - (steadyMilliseconds() - start);
      writeUnwritten(left > 0 ? static_cast<int>(left) : 0);
    }
  }
  release();
}

void WordTripleDict::release() {
  for (uint32_t c = 0; c < contextCount; c++) {
    if (contexts[c].capacity > 0) free(contexts[c].followers);
  }
  free(contexts);
  free(triples);
  free(tripleSlots);
  free(contextSlots);
  free(dirty);
  contexts = nullptr;
  triples = nullptr;
  tripleSlots = contextSlots = dirty = nullptr;
  contextCount = contextCapacity = tripleCount = tripleCapacity = 0;
  tripleSlotCount = contextSlotCount = dirtyCount = dirtyCapacity = 0;
  followerBytes = 0;
}

long long WordTripleDict::steadyMilliseconds() {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
}

size_t WordTripleDict::memoryBytes() const {
  return static_cast<size_t>(tripleCapacity) * sizeof(Triple) +
         static_cast<size_t>(contextCapacity) * sizeof(Context) + followerBytes +
         (static_cast<size_t>(tripleSlotCount) + contextSlotCount + dirtyCapacity) *
             sizeof(uint32_t) +
         words.memoryBytes();
}

// --- Memory -------------------------------------------------------------------

uint32_t WordTripleDict::findContext(uint32_t word1, uint32_t word2) const {
  if (contextSlotCount == 0) return kNone;
  const uint32_t slot =
      contextSlots[probe(contextSlots, contextSlotCount, word1, word2,
                         [this](uint32_t i, uint32_t* a, uint32_t* b) { keyOfContext(i, a, b); })];
  return slot == 0 ? kNone : slot - 1;
}

uint32_t WordTripleDict::findTriple(uint32_t context, uint32_t word3) const {
  if (tripleSlotCount == 0) return kNone;
  const uint32_t slot =
      tripleSlots[probe(tripleSlots, tripleSlotCount, context, word3,
                        [this](uint32_t i, uint32_t* a, uint32_t* b) { keyOfTriple(i, a, b); })];
  return slot == 0 ? kNone : slot - 1;
}

// Words are distinct within a context, so no two followers tie.
bool WordTripleDict::ranksBefore(uint32_t a, uint32_t b) const {
  const Triple& x = triples[a];
  const Triple& y = triples[b];
  if (x.frequency != y.frequency) return x.frequency > y.frequency;
  if (x.recency != y.recency) return x.recency > y.recency;
  const unsigned lx = words.length(x.word3);
  const unsigned ly = words.length(y.word3);
  const int order = memcmp(words.bytes(x.word3), words.bytes(y.word3), lx < ly ? lx : ly);
  if (order != 0) return order < 0;
  return lx < ly;
}

// A context's first follower is held in place; the second makes an array.
bool WordTripleDict::reserveFollower(Context& c) {
  if (c.count == 0) return true;
  if (c.capacity == 0) {
    uint32_t* array = static_cast<uint32_t*>(malloc(kFirstFollowers * sizeof(uint32_t)));
    if (array == nullptr) {
      logError("WordTripleDict:Failed allocating %u followers", kFirstFollowers);
      return false;
    }
    array[0] = c.single;
    c.followers = array;
    c.capacity = kFirstFollowers;
    followerBytes += kFirstFollowers * sizeof(uint32_t);
    return true;
  }
  const uint32_t before = c.capacity;
  if (!reserveElements(&c.followers, &c.capacity, c.count + 1ULL, kFirstFollowers, "followers"))
    return false;
  followerBytes += static_cast<size_t>(c.capacity - before) * sizeof(uint32_t);
  return true;
}

// The array stays in rank order but for t: it is taken out at from and put
// back where its new numbers rank, found by binary search.
void WordTripleDict::placeFollower(Context& c, uint32_t t, uint32_t from) {
  uint32_t* f = followersOf(c);
  const uint32_t n = c.count;
  if (from < n)
    memmove(f + from, f + from + 1, static_cast<size_t>(n - 1 - from) * sizeof(uint32_t));
  uint32_t* end = f + (n - 1);
  uint32_t* at =
      std::lower_bound(f, end, t, [this](uint32_t a, uint32_t b) { return ranksBefore(a, b); });
  memmove(at + 1, at, static_cast<size_t>(end - at) * sizeof(uint32_t));
  *at = t;
}

void WordTripleDict::sortFollowers() {
  for (uint32_t c = 0; c < contextCount; c++) {
    if (contexts[c].count < 2) continue;
    uint32_t* f = followersOf(contexts[c]);
    std::sort(f, f + contexts[c].count,
              [this](uint32_t a, uint32_t b) { return ranksBefore(a, b); });
  }
}

bool WordTripleDict::internWords(const char* const bytes[3], const unsigned lengths[3],
                                 uint32_t word[3]) {
  for (int w = 0; w < 3; w++) {
    word[w] = words.intern(bytes[w], lengths[w]);
    if (word[w] == WordBlock::kAbsent) return false;
  }
  return true;
}

// Every allocation comes before the first change: the room for a new
// context, a new triple, its follower slot and its unwritten mark.
bool WordTripleDict::put(const uint32_t word[3], unsigned frequency, int recency, PutMode mode,
                         uint32_t* knownContext) {
  const auto contextKey = [this](uint32_t i, uint32_t* a, uint32_t* b) { keyOfContext(i, a, b); };
  const auto tripleKey = [this](uint32_t i, uint32_t* a, uint32_t* b) { keyOfTriple(i, a, b); };
  const bool marks = mode != kStored;
  uint32_t context = knownContext != nullptr && *knownContext != kNone
                         ? *knownContext
                         : findContext(word[0], word[1]);
  uint32_t triple = context == kNone ? kNone : findTriple(context, word[2]);
  if (marks && (triple == kNone || !triples[triple].unwritten) &&
      !reserveElements(&dirty, &dirtyCapacity, dirtyCount + 1ULL, kFirstTriples,
                       "unwritten triples")) {
    return false;
  }
  if (triple == kNone) {
    if (context == kNone) {
      if (!reserveElements(&contexts, &contextCapacity, contextCount + 1ULL, kFirstTriples,
                           "contexts") ||
          !reserveSlots(&contextSlots, &contextSlotCount, contextCount + 1ULL, contextKey)) {
        return false;
      }
    } else if (!reserveFollower(contexts[context])) {
      return false;
    }
    if (!reserveElements(&triples, &tripleCapacity, tripleCount + 1ULL, kFirstTriples, "triples") ||
        !reserveSlots(&tripleSlots, &tripleSlotCount, tripleCount + 1ULL, tripleKey)) {
      return false;
    }
    // Nothing fails from here on.
    if (context == kNone) {
      context = contextCount++;
      Context& c = contexts[context];
      c.word1 = word[0];
      c.word2 = word[1];
      c.count = 0;
      c.capacity = 0;
      c.total = 0;
      c.single = 0;
      contextSlots[probe(contextSlots, contextSlotCount, word[0], word[1], contextKey)] =
          context + 1;
    }
    triple = tripleCount++;
    Triple& t = triples[triple];
    t.context = context;
    t.word3 = word[2];
    t.recency = recency;
    t.frequency = static_cast<uint16_t>(mode == kLearn ? 1 : std::min(frequency, kMaxFrequency));
    t.unwritten = 0;
    t.unused = 0;
    tripleSlots[probe(tripleSlots, tripleSlotCount, context, word[2], tripleKey)] = triple + 1;
    Context& c = contexts[context];
    c.total += t.frequency;
    c.count++;
    if (mode == kStored) {
      followersOf(c)[c.count - 1] = triple;
    } else {
      placeFollower(c, triple, c.count);
    }
  } else {
    Triple& t = triples[triple];
    Context& c = contexts[context];
    uint32_t from = c.count;
    if (mode != kStored) {
      const uint32_t* f = followersOf(c);
      from = static_cast<uint32_t>(
          std::lower_bound(f, f + c.count, triple,
                           [this](uint32_t a, uint32_t b) { return ranksBefore(a, b); }) -
          f);
    }
    const unsigned old = t.frequency;
    const unsigned added = mode == kLearn ? 1u : frequency;
    const unsigned sum = old + std::min(added, kMaxFrequency);
    t.frequency = static_cast<uint16_t>(std::min(sum, kMaxFrequency));
    if (mode == kLearn || recency > t.recency) t.recency = recency;
    c.total += t.frequency - old;
    if (mode != kStored) placeFollower(c, triple, from);
  }
  if (marks && !triples[triple].unwritten) {
    triples[triple].unwritten = 1;
    dirty[dirtyCount++] = triple;
  }
  if (knownContext != nullptr) *knownContext = context;
  return true;
}

// Contexts are fewer than triples (many fewer in a user's own text), so
// half as many are reserved; the rest grow as needed. Beyond 2^26 rows the
// reservation is left to growth, which fails cleanly where memory ends.
void WordTripleDict::reserveForRows(long long rows) {
  if (tripleCount != 0 || rows <= 0 || rows > (1LL << 26)) return;
  const uint64_t n = static_cast<uint64_t>(rows);
  const uint64_t halfN = n / 2 + 1;
  if (!reserveElements(&triples, &tripleCapacity, n, kFirstTriples, "triples") ||
      !reserveSlots(&tripleSlots, &tripleSlotCount, n,
                    [this](uint32_t i, uint32_t* a, uint32_t* b) { keyOfTriple(i, a, b); }) ||
      !reserveElements(&contexts, &contextCapacity, halfN, kFirstTriples, "contexts") ||
      !reserveSlots(&contextSlots, &contextSlotCount, halfN,
                    [this](uint32_t i, uint32_t* a, uint32_t* b) { keyOfContext(i, a, b); })) {
    return;  // logged; the load grows the rest as it goes
  }
}

// --- Words --------------------------------------------------------------------

bool WordTripleDict::convertTriple(const unsigned short* const units[3], const int counts[3],
                                   char bytes[3][kMaxPairWordLength + 1], unsigned lengths[3],
                                   const char** reason) {
  for (int w = 0; w < 3; w++) {
    switch (rules.convert(units[w], units[w] != nullptr ? counts[w] : 0, bytes[w], &lengths[w])) {
      case LearnedWord::kConverted:
        break;
      case LearnedWord::kTooLong:
        *reason = "a word longer than the longest word learned";
        return false;
      case LearnedWord::kOutsideAlphabet:
        *reason = "a word outside the alphabet";
        return false;
      case LearnedWord::kOnlyMarks:
        *reason = "a word of combining marks only";
        return false;
    }
  }
  if (lengths[1] == 0 && lengths[0] > 0) {
    *reason = "an empty second word after a first one";
    return false;
  }
  return true;
}

bool WordTripleDict::learn(const unsigned short* w1, int l1, const unsigned short* w2, int l2,
                           const unsigned short* w3, int l3, int recency) {
  const unsigned short* units[3] = {w1, w2, w3};
  const int counts[3] = {l1, l2, l3};
  char bytes[3][kMaxPairWordLength + 1];
  unsigned lengths[3];
  const char* reason = nullptr;
  if (!convertTriple(units, counts, bytes, lengths, &reason)) {
    logError("WordTripleDict::learn:%s, triple not learned", reason);
    return false;
  }
  if (lengths[2] == 0) {
    logError("WordTripleDict::learn:no third word, triple not learned");
    return false;
  }
  const char* const words3[3] = {bytes[0], bytes[1], bytes[2]};
  uint32_t word[3];
  if (!internWords(words3, lengths, word) || !put(word, 1, recency, kLearn)) {
    logError("WordTripleDict::learn:no memory, triple not learned");
    return false;
  }
  return true;
}

// The followers are kept in rank order, so the best maxOut are the first
// ones; nothing is searched or allocated.
int WordTripleDict::followers(const unsigned short* w1, int l1, const unsigned short* w2, int l2,
                              TripleFollower* out, int maxOut, long long* total) {
  if (total != nullptr) *total = 0;
  const unsigned short* units[3] = {w1, w2, nullptr};
  const int counts[3] = {l1, l2, 0};
  char bytes[3][kMaxPairWordLength + 1];
  unsigned lengths[3];
  const char* reason = nullptr;
  if (!convertTriple(units, counts, bytes, lengths, &reason)) return 0;
  const uint32_t word1 = words.find(bytes[0], lengths[0]);
  const uint32_t word2 = words.find(bytes[1], lengths[1]);
  if (word1 == WordBlock::kAbsent || word2 == WordBlock::kAbsent) return 0;
  const uint32_t context = findContext(word1, word2);
  if (context == kNone) return 0;
  const Context& c = contexts[context];
  if (total != nullptr) *total = static_cast<long long>(c.total);
  const uint32_t* f = followersOf(c);
  int placed = 0;
  for (; placed < maxOut && static_cast<uint32_t>(placed) < c.count; placed++) {
    const Triple& t = triples[f[placed]];
    TripleFollower& follower = out[placed];
    follower.length = static_cast<int>(words.length(t.word3));
    rules.toUnits(words.bytes(t.word3), words.length(t.word3), follower.word);
    follower.frequency = t.frequency;
    follower.recency = t.recency;
  }
  return placed;
}

// --- The file -----------------------------------------------------------------

// A stored row passes the same word rules as a learned triple, and its
// numbers must be a count of at least 1 (larger ones are capped) and a
// stamp that fits an int; anything else is skipped with one log line.
class WordTripleDict::LoadSink : public WordTripleTable::RowSink {
 public:
  explicit LoadSink(WordTripleDict& into)
      : into(into),
        rowNumber(0),
        lastWord{WordBlock::kAbsent, WordBlock::kAbsent},
        lastLength{0, 0},
        lastContext(kNone) {}
  void expect(long long rows) override { into.reserveForRows(rows); }
  bool take(const WordTripleTable::StoredRow& row) override {
    rowNumber++;
    char bytes[3][kMaxPairWordLength + 1];
    unsigned lengths[3];
    const char* reason = nullptr;
    if (!into.convertTriple(row.word, row.length, bytes, lengths, &reason)) return skip(reason);
    if (lengths[2] == 0) return skip("no third word");
    if (row.frequency < 1) return skip("a frequency below 1");
    if (row.recency < -2147483647LL - 1 || row.recency > 2147483647LL)
      return skip("a stamp beyond 32 bits");
    const unsigned frequency =
        row.frequency > kMaxFrequency ? kMaxFrequency : static_cast<unsigned>(row.frequency);
    uint32_t word[3];
    if (!internRow(bytes, lengths, word) ||
        !into.put(word, frequency, static_cast<int>(row.recency), kStored, &lastContext)) {
      logError("WordTripleDict::open:no memory for the stored triples");
      return false;
    }
    return true;
  }

 private:
  // The rows come in key order, so a row mostly shares its first two words,
  // and so its context, with the one before: those are looked up only when
  // they change (lastContext is then forgotten).
  bool internRow(char bytes[3][kMaxPairWordLength + 1], const unsigned lengths[3],
                 uint32_t word[3]) {
    for (int w = 0; w < 3; w++) {
      if (w < 2 && lastWord[w] != WordBlock::kAbsent && lastLength[w] == lengths[w] &&
          memcmp(into.words.bytes(lastWord[w]), bytes[w], lengths[w]) == 0) {
        word[w] = lastWord[w];
        continue;
      }
      word[w] = into.words.intern(bytes[w], lengths[w]);
      if (word[w] == WordBlock::kAbsent) return false;
      if (w < 2) {
        lastWord[w] = word[w];
        lastLength[w] = lengths[w];
        lastContext = kNone;
      }
    }
    return true;
  }
  bool skip(const char* reason) {
    logError("WordTripleDict::open:stored triple %lld skipped: %s", rowNumber, reason);
    return true;
  }
  WordTripleDict& into;
  long long rowNumber;
  uint32_t lastWord[2];  // the first two words of the row before, or kAbsent
  unsigned lastLength[2];
  uint32_t lastContext;  // the context of the row before, or kNone
};

bool WordTripleDict::open(const char* path) {
  if (loaded) {
    logError("WordTripleDict::open:already open, %s not read", path != nullptr ? path : "");
    return false;
  }
  if (path == nullptr || path[0] == 0) {
    logError("WordTripleDict::open:no path");
    return false;
  }
  // A copy that cannot be allocated leaves no path: nothing is ever written
  // then, until an open succeeds.
  databasePath = path;
  if (databasePath.length() != strlen(path)) {
    logError("WordTripleDict::open:Failed allocating the path");
    databasePath.freeBuffer();
    return false;
  }
  return load(SQLiteDatabase::kBusyTimeoutMs);
}

// The fresh dictionary has no path, so it writes nothing when it goes; after
// the exchange it takes this one's old content with it.
bool WordTripleDict::load(int busyBudgetMs) {
  WordTripleDict staged(clock);
  LoadSink sink(staged);
  bool read = table.setDatabasePath(databasePath) && table.read(sink, busyBudgetMs);
  if (read) {
    staged.sortFollowers();
    for (uint32_t i = 0; read && i < tripleCount; i++) {
      const Triple& t = triples[i];
      const Context& c = contexts[t.context];
      const char* const bytes[3] = {words.bytes(c.word1), words.bytes(c.word2),
                                    words.bytes(t.word3)};
      const unsigned lengths[3] = {words.length(c.word1), words.length(c.word2),
                                   words.length(t.word3)};
      uint32_t word[3];
      read = staged.internWords(bytes, lengths, word) &&
             staged.put(word, t.frequency, t.recency, kMerge);
    }
  }
  if (!read) {
    lastFailedLoad = clock();
    logError("WordTripleDict::open:load failed, nothing is written until it succeeds");
    return false;
  }
  swapContents(staged);
  loaded = true;
  table.rememberFile();
  return true;
}

bool WordTripleDict::loadWhenDue(bool honourInterval, int busyBudgetMs) {
  if (loaded) return true;
  if (databasePath.length() == 0) return false;
  if (honourInterval && clock() - lastFailedLoad < kLoadRetryInterval) return false;
  return load(busyBudgetMs);
}

void WordTripleDict::swapContents(WordTripleDict& other) {
  words.swap(other.words);
  std::swap(triples, other.triples);
  std::swap(tripleCount, other.tripleCount);
  std::swap(tripleCapacity, other.tripleCapacity);
  std::swap(contexts, other.contexts);
  std::swap(contextCount, other.contextCount);
  std::swap(contextCapacity, other.contextCapacity);
  std::swap(followerBytes, other.followerBytes);
  std::swap(tripleSlots, other.tripleSlots);
  std::swap(tripleSlotCount, other.tripleSlotCount);
  std::swap(contextSlots, other.contextSlots);
  std::swap(contextSlotCount, other.contextSlotCount);
  std::swap(dirty, other.dirty);
  std::swap(dirtyCount, other.dirtyCount);
  std::swap(dirtyCapacity, other.dirtyCapacity);
}

class WordTripleDict::UnwrittenRows : public WordTripleTable::RowSource {
 public:
  explicit UnwrittenRows(const WordTripleDict& dict) : dict(dict) {}
  unsigned count() const override { return dict.dirtyCount; }
  WordTripleTable::Row row(unsigned i) const override {
    const Triple& t = dict.triples[dict.dirty[i]];
    const Context& c = dict.contexts[t.context];
    const WordBlock& w = dict.words;
    WordTripleTable::Row row = {{w.bytes(c.word1), w.bytes(c.word2), w.bytes(t.word3)},
                                {w.length(c.word1), w.length(c.word2), w.length(t.word3)},
                                t.frequency,
                                t.recency};
    return row;
  }

 private:
  const WordTripleDict& dict;
};

// A file removed or replaced since the load (or the last write) holds none
// of the triples written before, so then every triple is written again.
int WordTripleDict::writeUnwritten(int busyBudgetMs) {
  if (table.fileChanged()) markEveryTripleUnwritten();
  if (dirtyCount == 0) return 0;
  UnwrittenRows rows(*this);
  if (!table.write(rows, busyBudgetMs)) return static_cast<int>(dirtyCount);
  table.rememberFile();
  for (uint32_t i = 0; i < dirtyCount; i++) triples[dirty[i]].unwritten = 0;
  dirtyCount = 0;
  return 0;
}

void WordTripleDict::markEveryTripleUnwritten() {
  logError("WordTripleDict::flush:the file was removed or replaced, every triple is written again");
  if (!reserveElements(&dirty, &dirtyCapacity, tripleCount, kFirstTriples, "unwritten triples")) {
    return;  // logged; the unwritten ones are still written
  }
  for (uint32_t t = 0; t < tripleCount; t++) {
    if (triples[t].unwritten) continue;
    triples[t].unwritten = 1;
    dirty[dirtyCount++] = t;
  }
}

// The load a failed open left to do comes first and shares the one budget
// with the write.
int WordTripleDict::flush() {
  const long long start = steadyMilliseconds();
  if (!loadWhenDue(true, SQLiteDatabase::kBusyTimeoutMs)) return static_cast<int>(dirtyCount);
  const long long left = SQLiteDatabase::kBusyTimeoutMs - (steadyMilliseconds() - start);
  return writeUnwritten(left > 0 ? static_cast<int>(left) : 0);
}

}  // namespace kestarinconime
