// SPDX-License-Identifier: Apache-2.0
// The context dictionary: loading the learned word pairs from their table,
// learning one pair, and the next-word suggestion search over the pairs.
#include "context/ContextDict.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <new>

#include "containers/Vector.h"
#include "platform/Assert.h"
#include "platform/Log.h"
#include "storage/WordPair.h"

namespace kestarinconime {

namespace {

// A converted typed code of 65535 (-1 before conversion) ends the list of
// alternatives of the last typed position.
const int kEndOfAlternatives = 65535;
// A factor bound at or above this is no bound.
const long long kNoBound = 0x80000000LL;
// A failed load is tried again after this many milliseconds at the earliest.
const long long kLoadRetryInterval = 1000;

// The recency and frequency term of the score of a pair with the word-pair
// value value: (1000 / (currentRecency - recency) + frequency) * 2, in 32-bit
// arithmetic that wraps. The scoring and the bound of the first-word index
// both take it from here; currentRecency must differ from the pair's stamp
// (the scoring moves the stamp on first, the bound asks only of older ones).
uint32_t recencyAndFrequencyTerm(int currentRecency, int value) {
  const int age = static_cast<int>(static_cast<uint32_t>(currentRecency) -
                                   static_cast<uint32_t>(WordPair::recencyOf(value)));
  const uint32_t recencyTerm = static_cast<uint32_t>(1000 / age);
  return (recencyTerm + WordPair::frequencyOf(value)) * 2u;
}

}  // namespace

// Builds the empty dictionary. The per-search fields are zeroed although
// every search sets them before reading them.
ContextDict::ContextDict(int typedLetterMultiplier, int fullWordMultiplier,
                         MillisecondClock clock)
    : scores(nullptr),
      maxWords(0),
      maxWordLength(0),
      wordCount(0),
      outWords(nullptr),
      typedCodes(nullptr),
      typedLength(0),
      maxAlternatives(0),
      currentRecency(0),
      addedIds(),
      fullWordMultiplier(fullWordMultiplier),
      typedLetterMultiplier(typedLetterMultiplier),
      firstCapital(0),
      loaded(false),
      lastFailedLoad(0),
      clock(clock),
      unwritten(nullptr),
      unwrittenSlots(0),
      unwrittenPairs(0),
      changes(0),
      storageFailing(false),
      budgetEnd(0),
      unicodeHelper(new (std::nothrow) UnicodeHelper()) {
  if (unicodeHelper == nullptr) {
    logError("ContextDict::ContextDict:Failed allocating UnicodeHelper");
  }
}

// Unwritten pairs would go with the tree, so a last load is tried for them
// whenever the previous one failed, and a last write, both within one time
// budget (the retry interval does not apply); what still could not be
// written goes to the side file, which the next load merges. The members
// (tree, path, table object) release themselves after this.
ContextDict::~ContextDict() {
  if (unwrittenPairs > 0 && databasePath.length() > 0) {
    startBudget();
    if (!loaded) load(budgetLeft());
    writeUnwritten(budgetLeft());
    if (unwrittenPairs > 0) saveUnwrittenBeside();
  }
  free(unwritten);
  delete unicodeHelper;
}

long long ContextDict::steadyMilliseconds() {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
}

// Remembers the path and loads the table stored there.
int ContextDict::initData(const char* path) {
  databasePath = path;
  return buildListFromFileDB(databasePath);
}

// The budget bounds real waits inside SQLite, so it runs on the steady
// clock whatever clock paces the load retries.
void ContextDict::startBudget() { budgetEnd = steadyMilliseconds() + ContextDB::kBusyTimeoutMs; }

int ContextDict::budgetLeft() {
  const long long left = budgetEnd - steadyMilliseconds();
  if (left <= 0) return 0;
  return left > ContextDB::kBusyTimeoutMs ? ContextDB::kBusyTimeoutMs : static_cast<int>(left);
}

int ContextDict::keyPathWait() { return storageFailing ? 0 : budgetLeft(); }

int ContextDict::waitWithin(int waitMs) {
  const int left = budgetLeft();
  return left < waitMs ? left : waitMs;
}

// The keys lie one after another in one block, each zero-terminated, and
// the pair arrays hold where each starts, its value and a slot of the
// build's sorted order: a load makes a handful of blocks, however many rows
// it reads. A block that cannot grow fails the load, logged once.
class ContextDict::LoadedPairs : public ContextDB::RowSink {
 public:
  explicit LoadedPairs(ContextDict& dict)
      : dict(dict),
        keys(nullptr),
        keyBytes(0),
        keyCapacity(0),
        starts(nullptr),
        values(nullptr),
        order(nullptr),
        deltas(nullptr),
        count(0),
        slots(0) {}
  ~LoadedPairs() {
    free(keys);
    free(starts);
    free(values);
    free(order);
    free(deltas);
  }
  LoadedPairs(const LoadedPairs&) = delete;
  LoadedPairs& operator=(const LoadedPairs&) = delete;

  // A row becomes its key and its packed value. Its words pass the rules
  // of learning (convertWord): a row another program wrote with a word
  // that could not have been learned is skipped, as is one whose frequency
  // is 0 or below, one log line each.
  bool take(const ContextDB::Row& row) override {
    if (row.frequency <= 0) {
      logError("ContextDict::buildListFromFileDB:a row with a frequency below 1 skipped");
      return true;
    }
    WordConversion conversion =
        dict.convertWord(row.units1, static_cast<int>(row.unitCount1), first);
    if (conversion == kWordConverted)
      conversion = dict.convertWord(row.units2, static_cast<int>(row.unitCount2), second);
    if (conversion == kWordNoMemory) {
      logError("ContextDict::buildListFromFileDB:Failed allocating the words of a row");
      return false;
    }
    if (conversion != kWordConverted) {
      logError("ContextDict::buildListFromFileDB:a row with a word outside the alphabet skipped");
      return true;
    }
    if (!makeRoom(1, static_cast<size_t>(first.length()) + second.length() + 2)) return false;
    starts[count] = keyBytes;
    keyBytes += WordPair::writeKey(first.c_str(), first.length(), second.c_str(), second.length(),
                                   keys + keyBytes) + 1;
    deltas[count] = 0;
    values[count++] = WordPair::packValue(row.recency, row.frequency);
    return true;
  }

  // Appends a whole key with its value and unwritten frequency; room must
  // have been made.
  void append(const myString& key, int value, unsigned delta) {
    starts[count] = keyBytes;
    memcpy(keys + keyBytes, key.c_str(), static_cast<size_t>(key.length()) + 1);
    keyBytes += static_cast<size_t>(key.length()) + 1;
    deltas[count] = delta;
    values[count++] = value;
  }

  // Makes room for pairs more pairs and bytes more key bytes; false, logged,
  // when a block cannot grow (what is there stays).
  bool makeRoom(unsigned pairs, size_t bytes) {
    if (keyBytes + bytes > keyCapacity && !growKeys(keyBytes + bytes)) return false;
    if (static_cast<size_t>(count) + pairs > slots &&
        !growSlots(static_cast<size_t>(count) + pairs))
      return false;
    return true;
  }

  const char* key(unsigned i) const { return keys + starts[i]; }

  ContextDict& dict;  // whose word rules the rows pass
  myString first;     // the converted words of the row being taken
  myString second;
  char* keys;
  size_t keyBytes;
  size_t keyCapacity;
  size_t* starts;
  int* values;
  unsigned* order;
  unsigned* deltas;  // the unwritten frequency of each pair, 0 for most
  unsigned count;
  unsigned slots;

 private:
  bool growKeys(size_t wanted) {
    size_t capacity = keyCapacity > 0 ? keyCapacity : 16384;
    while (capacity < wanted) capacity *= 2;
    char* grown = static_cast<char*>(realloc(keys, capacity));
    if (grown == nullptr) {
      logError("ContextDict::buildListFromFileDB:Failed allocating %zu bytes of keys", capacity);
      return false;
    }
    keys = grown;
    keyCapacity = capacity;
    return true;
  }

  bool growSlots(size_t wanted) {
    size_t capacity = slots > 0 ? slots : 1024;
    while (capacity < wanted) capacity *= 2;
    if (capacity > 0xFFFFFFFFu) capacity = 0xFFFFFFFFu;
    if (capacity < wanted) return failSlots(capacity);
    size_t* grownStarts = static_cast<size_t*>(realloc(starts, capacity * sizeof(size_t)));
    if (grownStarts == nullptr) return failSlots(capacity);
    starts = grownStarts;
    int* grownValues = static_cast<int*>(realloc(values, capacity * sizeof(int)));
    if (grownValues == nullptr) return failSlots(capacity);
    values = grownValues;
    unsigned* grownOrder = static_cast<unsigned*>(realloc(order, capacity * sizeof(unsigned)));
    if (grownOrder == nullptr) return failSlots(capacity);
    order = grownOrder;
    unsigned* grownDeltas = static_cast<unsigned*>(realloc(deltas, capacity * sizeof(unsigned)));
    if (grownDeltas == nullptr) return failSlots(capacity);
    deltas = grownDeltas;
    slots = static_cast<unsigned>(capacity);
    return true;
  }

  bool failSlots(size_t capacity) {
    logError("ContextDict::buildListFromFileDB:Failed allocating %zu pairs", capacity);
    return false;
  }
};

// The keys of the unwritten pairs of a load with their unwritten
// frequencies, copied before the build sorts the load's arrays in place.
class ContextDict::UnwrittenKeys {
 public:
  UnwrittenKeys() : keys(nullptr), deltas(nullptr), n(0) {}
  ~UnwrittenKeys() {
    free(keys);
    free(deltas);
  }
  UnwrittenKeys(const UnwrittenKeys&) = delete;
  UnwrittenKeys& operator=(const UnwrittenKeys&) = delete;

  // Copies the pairs of pairs whose delta is not 0. False, logged, when the
  // blocks cannot be had.
  bool copy(const LoadedPairs& pairs) {
    size_t bytes = 0;
    unsigned wanted = 0;
    for (unsigned i = 0; i < pairs.count; i++) {
      if (pairs.deltas[i] == 0) continue;
      bytes += strlen(pairs.key(i)) + 1;
      wanted++;
    }
    if (wanted == 0) return true;
    keys = static_cast<char*>(malloc(bytes));
    deltas = static_cast<unsigned*>(malloc(static_cast<size_t>(wanted) * sizeof(unsigned)));
    if (keys == nullptr || deltas == nullptr) {
      logError("ContextDict::buildListFromFileDB:Failed allocating %u unwritten pairs", wanted);
      return false;
    }
    size_t at = 0;
    for (unsigned i = 0; i < pairs.count; i++) {
      if (pairs.deltas[i] == 0) continue;
      const size_t length = strlen(pairs.key(i)) + 1;
      memcpy(keys + at, pairs.key(i), length);
      at += length;
      deltas[n++] = pairs.deltas[i];
    }
    return true;
  }

  char* keys;  // the keys one after another, each zero-terminated
  unsigned* deltas;
  unsigned n;
};

// Reads every stored pair; only a complete read is used. The unwritten
// pairs (all of them while unloaded) are merged into the stored ones, then
// the tree is rebuilt from the pairs, median first, and the unwritten ones
// are written; a load without pairs keeps the tree as it was.
int ContextDict::buildListFromFileDB(myString& path) {
  startBudget();
  if (&path != &databasePath) databasePath = path;
  load(budgetLeft());
  return 0;
}

void ContextDict::load(int waitMs) {
  // The rows pass the word rules, which need the code page helper.
  if (unicodeHelper == nullptr) return;
  LoadedPairs pairs(*this);
  contextDB.setDatabasePath(databasePath);
  // What an earlier close could not write comes in first; a merge that
  // fails leaves it for a later load.
  contextDB.mergeSideFile(waitWithin(waitMs));
  if (contextDB.readFromDB(pairs, waitWithin(waitMs)) != 0) {
    lastFailedLoad = clock();
    storageFailing = true;
    if (!loaded) {
      logError(
          "ContextDict::buildListFromFileDB:load failed, nothing is written until it succeeds");
    }
    return;
  }
  storageFailing = false;
  if (!mergeUnwrittenPairs(pairs)) {
    lastFailedLoad = clock();
    return;
  }
  UnwrittenKeys saved;
  if (!saved.copy(pairs)) {
    lastFailedLoad = clock();
    return;
  }
  loaded = true;
  changes++;
  if (pairs.count > 0) {
    tree.buildBalancedTree(pairs.keys, pairs.starts, pairs.values, pairs.count, pairs.order);
    firstWords.rebuild(pairs.keys, pairs.starts, pairs.values, pairs.order, pairs.count, tree);
    remarkUnwritten(saved);
    if (tree.items.m_count < pairs.count) foldDuplicateRows(pairs, waitWithin(waitMs));
  }
  writeUnwritten(waitWithin(waitMs));
}

// The item indexes of pairs stored in more than one row, with the stamp the
// fold keeps; written with nothing added, which folds the rows into one.
class ContextDict::DuplicateBatch : public ContextDB::PairBatch {
 public:
  explicit DuplicateBatch(ContextDict& dict) : dict(dict), indexes(), stamps() {}
  unsigned count() const override { return indexes.m_count; }
  const char* key(unsigned i) const override {
    return dict.tree.items[indexes.m_elements[i]]->key.c_str();
  }
  unsigned addedFrequency(unsigned) const override { return 0; }
  int recency(unsigned i) const override { return stamps.m_elements[i]; }
  // The tree already holds the sum; the file's count now agrees, plus what
  // is still unwritten (taken only when above the tree's, as for a write).
  void stored(unsigned i, unsigned frequency) override {
    unsigned total =
        frequency + (indexes[i] < dict.unwrittenSlots ? dict.unwritten[indexes[i]] : 0);
    if (total > WordPair::kMaxFrequency) total = WordPair::kMaxFrequency;
    const int value = dict.tree.items[indexes.m_elements[i]]->value;
    if (total <= WordPair::frequencyOf(value)) return;
    dict.setPairValue(indexes[i], WordPair::packValue(stamps[i], static_cast<int>(total)));
  }

  ContextDict& dict;
  Vector<unsigned> indexes;
  Vector<int> stamps;
};

// The build sorted the keys, so the rows of one pair lie together in the
// sorted order; their frequencies are added (capped) and the later stamp
// kept, in the tree at once and in the file by one write.
void ContextDict::foldDuplicateRows(const LoadedPairs& pairs, int waitMs) {
  DuplicateBatch batch(*this);
  unsigned s = 0;
  while (s < pairs.count) {
    const char* key = pairs.keys + pairs.starts[pairs.order[s]];
    unsigned long long frequency = WordPair::frequencyOf(pairs.values[pairs.order[s]]);
    int recency = WordPair::recencyOf(pairs.values[pairs.order[s]]);
    unsigned e = s + 1;
    for (; e < pairs.count && strcmp(key, pairs.keys + pairs.starts[pairs.order[e]]) == 0; e++) {
      frequency += WordPair::frequencyOf(pairs.values[pairs.order[e]]);
      const int stamp = WordPair::recencyOf(pairs.values[pairs.order[e]]);
      if (stamp > recency) recency = stamp;
    }
    if (e - s > 1) {
      if (frequency > WordPair::kMaxFrequency) frequency = WordPair::kMaxFrequency;
      const int index = tree.search(reinterpret_cast<const unsigned char*>(key));
      if (index >= 0) {
        setPairValue(static_cast<unsigned>(index),
                     WordPair::packValue(recency, static_cast<int>(frequency)));
        const unsigned before = batch.indexes.m_count;
        batch.indexes.insert(static_cast<unsigned>(index), before);
        batch.stamps.insert(recency, batch.stamps.m_count);
        if (batch.indexes.m_count == before || batch.stamps.m_count != batch.indexes.m_count) {
          logError("ContextDict::buildListFromFileDB:Failed allocating the list of duplicate rows");
          return;
        }
      }
    }
    s = e;
  }
  if (batch.count() > 0) contextDB.addPairs(batch, waitMs);
}

void ContextDict::retryLoadWhenDue(int waitMs) {
  if (loaded || databasePath.length() == 0) return;
  if (clock() - lastFailedLoad < kLoadRetryInterval) return;
  load(waitMs);
}

// One pass over the stored pairs looks each of them up among the tree's
// items; the unwritten pairs that no stored one matched are appended after
// them. The room for them is made before anything changes.
bool ContextDict::mergeUnwrittenPairs(LoadedPairs& pairs) {
  if (unwrittenPairs == 0) return true;
  const unsigned itemCount =
      tree.items.m_count < unwrittenSlots ? tree.items.m_count : unwrittenSlots;
  size_t unwrittenBytes = 0;
  for (unsigned j = 0; j < itemCount; j++) {
    if (unwritten[j] > 0) unwrittenBytes += static_cast<size_t>(tree.items[j]->key.length()) + 1;
  }
  if (!pairs.makeRoom(unwrittenPairs, unwrittenBytes)) return false;
  bool* matched = new (std::nothrow) bool[itemCount > 0 ? itemCount : 1]();
  if (matched == nullptr) {
    logError("ContextDict::mergeLearnedPairs:Failed allocating %u flags", itemCount);
    return false;
  }
  const unsigned storedCount = pairs.count;
  for (unsigned i = 0; i < storedCount; i++) {
    const char* key = pairs.key(i);
    int index = tree.search(reinterpret_cast<const unsigned char*>(key));
    if (index < 0 || static_cast<unsigned>(index) >= itemCount || unwritten[index] == 0 ||
        matched[index])
      continue;
    int stored = pairs.values[i];
    int learned = tree.items[static_cast<unsigned>(index)]->value;
    unsigned frequency = WordPair::frequencyOf(stored) + unwritten[index];
    if (frequency > WordPair::kMaxFrequency) frequency = WordPair::kMaxFrequency;
    int storedRecency = WordPair::recencyOf(stored);
    int learnedRecency = WordPair::recencyOf(learned);
    int recency = learnedRecency > storedRecency ? learnedRecency : storedRecency;
    pairs.values[i] = WordPair::packValue(recency, static_cast<int>(frequency));
    pairs.deltas[i] = unwritten[index];
    matched[index] = true;
  }
  for (unsigned j = 0; j < itemCount; j++) {
    if (matched[j] || unwritten[j] == 0) continue;
    const TstItem<int>* learned = tree.items[j];
    pairs.append(learned->key, learned->value, unwritten[j]);
  }
  delete[] matched;
  return true;
}

// The rebuild numbered the items afresh; the marks follow their keys.
void ContextDict::remarkUnwritten(const UnwrittenKeys& saved) {
  if (unwritten != nullptr)
    memset(unwritten, 0, static_cast<size_t>(unwrittenSlots) * sizeof(unsigned));
  unwrittenPairs = 0;
  const char* key = saved.keys;
  for (unsigned i = 0; i < saved.n; i++) {
    markUnwritten(tree.search(reinterpret_cast<const unsigned char*>(key)), saved.deltas[i]);
    key += strlen(key) + 1;
  }
}

// The marks grow with the tree's items, doubling, so that learning new
// pairs allocates only now and then.
bool ContextDict::reserveMarks(unsigned slots) {
  if (slots <= unwrittenSlots) return true;
  unsigned capacity = unwrittenSlots > 0 ? unwrittenSlots : 64;
  while (capacity < slots && capacity < 0x80000000u) capacity *= 2;
  if (capacity < slots) capacity = slots;
  unsigned* grown =
      static_cast<unsigned*>(realloc(unwritten, static_cast<size_t>(capacity) * sizeof(unsigned)));
  if (grown == nullptr) {
    logError("ContextDict::AddWordPair:Failed allocating %u unwritten marks", capacity);
    return false;
  }
  memset(grown + unwrittenSlots, 0,
         static_cast<size_t>(capacity - unwrittenSlots) * sizeof(unsigned));
  unwritten = grown;
  unwrittenSlots = capacity;
  return true;
}

bool ContextDict::markUnwritten(int index, unsigned added) {
  if (index < 0 || added == 0) return false;
  const unsigned slot = static_cast<unsigned>(index);
  if (!reserveMarks(slot + 1)) return false;
  if (unwritten[slot] == 0) unwrittenPairs++;
  unsigned total = unwritten[slot] + added;
  unwritten[slot] = total > WordPair::kMaxFrequency ? WordPair::kMaxFrequency : total;
  return true;
}

// Set, not added: marking twice (a write to the new file failed) marks the
// same counts.
bool ContextDict::markEveryPairUnwritten() {
  const unsigned count = tree.items.m_count;
  if (!reserveMarks(count)) return false;
  unwrittenPairs = 0;
  for (unsigned j = 0; j < count; j++) {
    const TstItem<int>* item = tree.items[j];
    unwritten[j] = item != nullptr ? WordPair::frequencyOf(item->value) : 0;
    if (unwritten[j] > 0) unwrittenPairs++;
  }
  return true;
}

// The item indexes of the unwritten pairs, listed when the batch is made.
class ContextDict::UnwrittenBatch : public ContextDB::PairBatch {
 public:
  UnwrittenBatch(ContextDict& dict, bool toSideFile)
      : dict(dict),
        toSideFile(toSideFile),
        indexes(static_cast<unsigned*>(
            malloc(static_cast<size_t>(dict.unwrittenPairs) * sizeof(unsigned)))),
        n(0) {
    if (indexes == nullptr) return;
    for (unsigned j = 0; j < dict.unwrittenSlots && n < dict.unwrittenPairs; j++) {
      if (dict.unwritten[j] > 0) indexes[n++] = j;
    }
  }
  ~UnwrittenBatch() override { free(indexes); }
  UnwrittenBatch(const UnwrittenBatch&) = delete;
  UnwrittenBatch& operator=(const UnwrittenBatch&) = delete;

  bool ready() const { return indexes != nullptr; }
  unsigned count() const override { return n; }
  const char* key(unsigned i) const override { return dict.tree.items[indexes[i]]->key.c_str(); }
  unsigned addedFrequency(unsigned i) const override { return dict.unwritten[indexes[i]]; }
  int recency(unsigned i) const override {
    return WordPair::recencyOf(dict.tree.items[indexes[i]]->value);
  }
  // The file's count takes in what other writers added. It is never taken
  // when below the tree's: rows that load as this pair without being its
  // exact text (a capital, a combining mark, written by other software) are
  // counted in the tree but not found by the write.
  void stored(unsigned i, unsigned frequency) override {
    const unsigned index = indexes[i];
    dict.unwritten[index] = 0;
    dict.unwrittenPairs--;
    // The side file's count is what the table lacks, not the pair's total.
    if (toSideFile) return;
    const int value = dict.tree.items[index]->value;
    if (frequency <= WordPair::frequencyOf(value)) return;
    dict.setPairValue(index,
                      WordPair::packValue(WordPair::recencyOf(value), static_cast<int>(frequency)));
  }

 private:
  ContextDict& dict;
  const bool toSideFile;
  unsigned* indexes;
  unsigned n;
};

namespace {

// One pair the tree could not take, written by itself with a count of 1.
class SinglePair : public ContextDB::PairBatch {
 public:
  SinglePair(const char* key, int recency) : pairKey(key), pairRecency(recency) {}
  unsigned count() const override { return 1; }
  const char* key(unsigned) const override { return pairKey; }
  unsigned addedFrequency(unsigned) const override { return 1; }
  int recency(unsigned) const override { return pairRecency; }
  void stored(unsigned, unsigned) override {}

 private:
  const char* pairKey;
  int pairRecency;
};

}  // namespace

void ContextDict::writeAlone(const myString& key, int recency) {
  SinglePair pair(key.c_str(), recency);
  storageFailing = !contextDB.addPairs(pair, keyPathWait());
}

void ContextDict::writeUnwritten(int waitMs) {
  if (!loaded || databasePath.length() == 0) return;
  // A file removed or replaced since the load holds none of the pairs as
  // this dictionary knows them: all of them go to the file the path names
  // now.
  const bool replaced = contextDB.fileWasReplaced();
  if (replaced) {
    logError("ContextDict::AddWordPair:the database file was removed or replaced, every pair held "
             "is written to the file now at its path");
    if (!markEveryPairUnwritten()) return;
  }
  if (unwrittenPairs == 0) return;
  UnwrittenBatch batch(*this, false);
  if (!batch.ready()) {
    logError("ContextDict::AddWordPair:Failed allocating the list of %u unwritten pairs",
             unwrittenPairs);
    return;
  }
  storageFailing = replaced ? !contextDB.addPairsToNewFile(batch, waitMs)
                            : !contextDB.addPairs(batch, waitMs);
}

// Whatever the budget left, the side file is tried: a file of its own is
// not held by the connection that kept the table busy.
void ContextDict::saveUnwrittenBeside() {
  contextDB.setDatabasePath(databasePath);
  UnwrittenBatch batch(*this, true);
  if (!batch.ready() || !contextDB.saveToSideFile(batch, ContextDB::kBusyTimeoutMs)) {
    logError("ContextDict::~ContextDict:%u learned pairs could not be saved", unwrittenPairs);
  }
}

void ContextDict::setPairValue(unsigned index, int value) {
  TstItem<int>* item = tree.items[index];
  const int oldValue = item->value;
  if (oldValue == value) return;
  item->value = value;
  changes++;
  const int separator = WordPair::separatorOf(item->key.c_str(), item->key.length());
  if (separator < 0) return;
  const myString first(item->key, 0, static_cast<unsigned>(separator));
  firstWords.learned(first, value, true, oldValue, tree);
}

int ContextDict::flushUnwritten() {
  startBudget();
  if (!loaded && databasePath.length() > 0) load(budgetLeft());
  writeUnwritten(budgetLeft());
  return static_cast<int>(unwrittenPairs);
}

// Fills out in place, one byte per unit kept. The length is checked before
// anything is allocated, so a huge word costs nothing.
ContextDict::WordConversion ContextDict::convertWord(const unsigned short* units, int count,
                                                     myString& out) {
  if (count < 0) count = 0;
  if (!LearnedWord::fits(count)) return kWordTooLong;
  // A block large enough is reused (reserve would take a fresh one).
  if (out.m_capacity < static_cast<unsigned>(count) + 1)
    out.reserve(static_cast<unsigned>(count) + 1);
  if (out.m_capacity < static_cast<unsigned>(count) + 1) {
    out.freeBuffer();
    return kWordNoMemory;
  }
  unsigned length = 0;
  LearnedWord::Conversion conversion = learnedWord.convert(units, count, out.c_str(), &length);
  out.m_length = length;
  // A word made only of marks is the empty word here; the pair's own
  // checks decide what an empty word means.
  if (conversion == LearnedWord::kOutsideAlphabet) return kWordOutsideAlphabet;
  return kWordConverted;
}

int ContextDict::AddWordPair(unsigned short* word1, int length1, unsigned short* word2,
                             int length2, int recency) {
  return learnPair(word1, length1, word2, length2, recency, true);
}

int ContextDict::learnPairDeferred(unsigned short* word1, int length1, unsigned short* word2,
                                   int length2, int recency) {
  return learnPair(word1, length1, word2, length2, recency, false);
}

// Learns one pair. The tree is counted first and the pair marked unwritten;
// the write then takes it with every other unwritten pair, and the tree
// takes the count the file holds. The frequency is counted from the tree,
// which also holds pairs whose earlier writes failed and, while unloaded,
// the pairs learned since. A pair the tree or its mark cannot take is
// written alone, so that the file still counts it.
int ContextDict::learnPair(unsigned short* word1, int length1, unsigned short* word2,
                           int length2, int recency, bool writeNow) {
  if (unicodeHelper == nullptr) return 0;
  myString first;
  myString second;
  WordConversion conversion = convertWord(word1, length1, first);
  if (conversion == kWordConverted) conversion = convertWord(word2, length2, second);
  switch (conversion) {
    case kWordConverted:
      break;
    case kWordTooLong:
      logError("ContextDict::AddWordPair:a word longer than %d units, pair not learned",
               kMaxPairWordLength);
      return 0;
    case kWordOutsideAlphabet:
      logError("ContextDict::AddWordPair:a word outside the alphabet, pair not learned");
      return 0;
    case kWordNoMemory:
      logError("ContextDict::AddWordPair:Failed allocating the words");
      return 0;
  }
  if (writeNow) {
    startBudget();
    retryLoadWhenDue(keyPathWait());
  }
  myString key;
  if (!WordPair::appendKey(first.c_str(), first.length(), second.c_str(), second.length(), key)) {
    logError("ContextDict::AddWordPair:Failed allocating the key");
    return 0;
  }
  const unsigned char* keyBytes = reinterpret_cast<const unsigned char*>(key.c_str());

  int index = tree.search(keyBytes);
  unsigned frequency = 1;
  int oldValue = 0;
  if (index != -1) {
    oldValue = tree.items[index]->value;
    frequency = WordPair::frequencyOf(oldValue);
    // At the limit the count stays put: one more would carry into the
    // recency half.
    if (frequency < WordPair::kMaxFrequency) frequency++;
  }
  if (!loaded && writeNow) {
    logError("ContextDict::AddWordPair:not loaded, pair kept in memory until a load succeeds");
  }
  const int value = WordPair::packValue(recency, static_cast<int>(frequency));
  bool marked = false;
  if (tree.add(keyBytes, value) != nullptr) {
    changes++;
    firstWords.learned(first, value, index != -1, oldValue, tree);
    marked = markUnwritten(tree.search(keyBytes), 1);
  }
  if (!marked && loaded) writeAlone(key, recency);
  if (writeNow) writeUnwritten(keyPathWait());
  return 0;
}

// Validates the sizes, prepares the caller's arrays and the per-search
// fields, converts the inputs to the dictionary's alphabet, searches, and
// converts the found words back to UTF-16.
int ContextDict::getSuggestions(unsigned short* prevWord, int prevLength, int* typedCodes,
                                int typedLength, bool capitalise, unsigned short* outWords,
                                int* scores, int maxWordLength, int maxWords,
                                int maxAlternatives, int currentRecency) {
  // Nothing typed is a search for the next word, which needs the word before.
  const bool nextWordOnly = typedLength == 0 && prevLength > 0;
  if (maxWords <= 0 || maxWordLength <= 0 || maxAlternatives <= 0 ||
      (typedLength <= 0 && !nextWordOnly)) {
    logError("ContextDict::getSuggestions1:Bad args(MWL:%d, MW:%d, CS:%d, MA: %d)",
             maxWordLength, maxWords, typedLength, maxAlternatives);
    return -1;
  }
  if (unicodeHelper == nullptr) return -1;
  // A search never waits on a busy file: its retry tries once.
  startBudget();
  retryLoadWhenDue(0);

  // The whole caller arrays are cleared, also beyond the 127 words served.
  memset(scores, 0, static_cast<size_t>(maxWords) * sizeof(int));
  memset(
      outWords, 0,
      static_cast<size_t>(maxWords) * static_cast<size_t>(maxWordLength) * sizeof(unsigned short));

  this->scores = scores;
  this->outWords = outWords;
  this->typedCodes = typedCodes;
  this->typedLength = typedLength;
  this->maxWordLength = maxWordLength;
  this->maxWords = maxWords > kMaxBufferWords ? kMaxBufferWords : maxWords;
  this->maxAlternatives = maxAlternatives;
  this->firstCapital = capitalise ? 1 : 0;
  this->currentRecency = currentRecency;
  wordCount = 0;

  if (typedLength > 0 && UnicodeHelper::isAsciiCapital(typedCodes[0])) firstCapital = 1;

  // Each code as its key byte; 65535 stays the end of the alternatives, and
  // anything else outside the alphabet becomes a code no byte equals.
  const int codeCount = static_cast<int>(static_cast<long long>(typedLength) *
                                         static_cast<long long>(maxAlternatives));
  for (int i = 0; i < codeCount; i++) {
    unsigned short unit = static_cast<unsigned short>(typedCodes[i] & 0xFFFF);
    int byte = unit == kEndOfAlternatives ? kEndOfAlternatives : learnedWord.keyByte(unit);
    typedCodes[i] = byte >= 0 ? byte : kOutsideAlphabet;
  }

  // The previous word is converted into a block kept between searches.
  WordConversion conversion = convertWord(prevWord, prevLength, previousScratch);
  if (conversion == kWordNoMemory) {
    logError("ContextDict::getSuggestions1:Failed allocating the previous word");
    return 0;
  }
  // No pair was learned after a word that cannot be learned.
  if (conversion != kWordConverted) return 0;

  wordCount = search(previousScratch);

  // Slots from wordCount on were zeroed above and never written since (the
  // buffer fills its slots from the front), and a zero unit converts to
  // itself: only the held slots need converting.
  unicodeHelper->Convert1256_2BToUnicode(
      outWords,
      static_cast<int>(static_cast<long long>(wordCount) * static_cast<long long>(maxWordLength)));
  return wordCount;
}

// The search on a copy of the converted previous word, as callers of this
// form expect.
int ContextDict::getSuggestions(myString previousWord) {
  return search(previousWord);
}

// One prefix pattern per alternative of the last typed position, each
// matched and its matches offered before the next pattern is built, which
// offers the candidates in the order of the patterns and, within one, of
// the keys. With a previous word the patterns run over the pair keys and a
// match offers the word after the previous one; without one they run over
// the first-word index, each first word once. With nothing typed the one
// pattern is the previous word and ";". Patterns, matches and the work of
// the walk live in blocks kept between searches, so that searches of a
// size met before allocate nothing.
int ContextDict::search(const myString& previousWord) {
  const bool hasPreviousWord = previousWord.length() > 0;
  if (typedLength <= 0 && !hasPreviousWord) return wordCount;
  TernarySearchTree<int>& keys = hasPreviousWord ? tree : firstWords.words();
  const unsigned prefixLength = hasPreviousWord ? previousWord.length() + 1 : 0;
  const unsigned patternLength =
      prefixLength + static_cast<unsigned>(typedLength > 0 ? typedLength : 0) + 1;
  if (patternScratch.m_capacity < patternLength + 1) patternScratch.reserve(patternLength + 1);
  if (patternScratch.m_capacity < patternLength + 1) {
    logError("ContextDict::getSuggestions:Failed allocating a pattern");
    return wordCount;
  }
  // The pattern in place: previous word and ";", the typed letters, "*".
  char* pattern = patternScratch.c_str();
  if (hasPreviousWord) {
    memcpy(pattern, previousWord.c_str(), previousWord.length());
    pattern[previousWord.length()] = WordPair::kSeparator;
  }
  // A typed code above 255 (outside the alphabet) matches no letter: before
  // the last position it ends the search, in the last one it is left out.
  const int last = typedLength - 1;
  for (int p = 0; p < typedLength; p++) {
    int code = typedCodes[static_cast<size_t>(p) * static_cast<size_t>(maxAlternatives)];
    if (p < last && static_cast<unsigned>(code) > 0xFF) return wordCount;
    pattern[prefixLength + static_cast<unsigned>(p)] = static_cast<char>(code & 0xFF);
  }
  pattern[patternLength - 1] = '*';
  pattern[patternLength] = 0;
  patternScratch.m_length = patternLength;

  MatchVisitor visitor = {this, &keys, hasPreviousWord, false, 0, 0};
  if (!hasPreviousWord && firstWords.marksUsable()) visitor.prepareBound();
  const int alternatives = typedLength > 0 ? maxAlternatives : 1;
  const int* lastCodes = typedLength > 0 ? typedCodes + static_cast<size_t>(typedLength - 1) *
                                                            static_cast<size_t>(maxAlternatives)
                                         : nullptr;
  // An alternative whose byte an earlier one had gives the same pattern,
  // which would find the same keys again: each pattern is matched once, so
  // that the patterns' matches are disjoint and a search matches every key
  // of the tree at most once.
  bool letterTaken[256] = {};
  for (int a = 0; a < alternatives; a++) {
    if (lastCodes != nullptr) {
      if (lastCodes[a] == kEndOfAlternatives) break;
      if (static_cast<unsigned>(lastCodes[a]) > 0xFF) continue;
      const unsigned char letter = static_cast<unsigned char>(lastCodes[a]);
      if (letterTaken[letter]) continue;
      letterTaken[letter] = true;
      pattern[patternLength - 2] = static_cast<char>(letter);
    }
    keys.visitMatches(keys.root, reinterpret_cast<const unsigned char*>(pattern), visitor);
  }
  KESTARIN_ASSERT(wordCount >= 0 && wordCount <= maxWords && maxWords <= kMaxBufferWords);
  return wordCount;
}

// The most the typed-letter and full-word factors can multiply a score by:
// one typed-letter factor per typed position and the full-word factor. With
// a factor below 1 no bound is kept (a product could shrink or change
// sign), nor when the bound leaves 32 bits.
void ContextDict::MatchVisitor::prepareBound() {
  if (dict->typedLetterMultiplier < 1 || dict->fullWordMultiplier < 1) return;
  long long product = dict->fullWordMultiplier;
  for (int p = 0; p < dict->typedLength && product < kNoBound; p++)
    product *= dict->typedLetterMultiplier;
  if (product >= kNoBound) return;
  multiplier = product;
  bounded = true;
}

// A subtree of first words can be left out when the buffer is full and the
// best score any word below could reach ranks below the last held one: then
// every word there would be refused. Not when a word there carries the
// current stamp or a later one, whose scoring moves the stamp on.
bool ContextDict::MatchVisitor::skip(const TstNode* node) const {
  if (!bounded || dict->wordCount < dict->maxWords || dict->maxWords <= 0) return false;
  const int mark = static_cast<int>(node->mark);
  const int recency = WordPair::recencyOf(mark);
  if (recency >= dict->currentRecency) return false;
  // An older stamp: the term is exact, at most 2 x (1000 + 65535), and its
  // product with a multiplier below 2^31 fits 64 bits.
  const long long best =
      static_cast<long long>(recencyAndFrequencyTerm(dict->currentRecency, mark)) * multiplier;
  return best < static_cast<long long>(dict->scores[dict->maxWords - 1]);
}

void ContextDict::MatchVisitor::match(int index) {
  position++;
  if (index == -1) {
    logError("ContextDict::getSuggestions2:Match=%d Not found", static_cast<int>(position));
    return;
  }
  dict->offerMatch(*keys->items.m_elements[index], hasPreviousWord, index);
}

// The candidate is read straight from the item's key; only a raised first
// letter needs a copy, made in a block kept between searches.
void ContextDict::offerMatch(const TstItem<int>& item, bool hasPreviousWord, int id) {
  // A first word of the index is its whole key.
  unsigned start = 0;
  unsigned length = item.key.length();
  if (hasPreviousWord)
    WordPair::offeredWord(item.key.c_str(), item.key.length(), true, &start, &length);
  if (static_cast<long long>(length) >= static_cast<long long>(maxWordLength)) return;
  // With nothing typed an empty second word would be an empty suggestion.
  if (length == 0 && typedLength == 0) return;
  const char* candidate = item.key.c_str() + start;
  int score = scoreCandidate(candidate, length, item.value);
  if (firstCapital && length > 0) {
    if (candidateScratch.m_capacity < length + 1) candidateScratch.reserve(length + 1);
    if (candidateScratch.m_capacity < length + 1) return;
    memcpy(candidateScratch.c_str(), candidate, length);
    candidateScratch.c_str()[length] = 0;
    candidateScratch.m_length = length;
    raiseFirstLetter(candidateScratch);
    candidate = candidateScratch.c_str();
  }
  addWord(candidate, static_cast<int>(length), score, id);
}

// score = ((1000 / (currentRecency - recency)) + frequency) * 2
// (recencyAndFrequencyTerm), times
// typedLetterMultiplier for each leading letter equal to the typed one, times
// fullWordMultiplier when the word is as long as the typed input. The
// arithmetic is 32-bit two's complement with wrapping products, done unsigned.
int ContextDict::scoreCandidate(const char* candidate, unsigned length, int value) {
  int recency = WordPair::recencyOf(value);
  // A pair carrying the current stamp would divide by zero; the stamp moves
  // on for the rest of this search, so later pairs are scored against it.
  if (currentRecency == recency) currentRecency = recency + 1;
  uint32_t score = recencyAndFrequencyTerm(currentRecency, value);

  for (unsigned k = 0; k < length && static_cast<int>(k) < typedLength; k++) {
    int byte = static_cast<unsigned char>(candidate[k]);
    if (byte != typedCodes[static_cast<size_t>(k) * static_cast<size_t>(maxAlternatives)]) break;
    score *= static_cast<uint32_t>(typedLetterMultiplier);
  }
  // With nothing typed there is no typed word to be as long as.
  if (typedLength > 0 && static_cast<int>(length) == typedLength)
    score *= static_cast<uint32_t>(fullWordMultiplier);
  return static_cast<int>(score);
}

void ContextDict::raiseFirstLetter(myString& candidate) {
  if (candidate.length() == 0) return;
  unsigned short first = static_cast<unsigned char>(candidate[0]);
  candidate[0] = static_cast<char>(unicodeHelper->toUpperCaseCodePage(first) & 0xFF);
}

RankedSuggestionBuffer ContextDict::buffer() {
  RankedSuggestionBuffer view = {scores,    outWords, maxWords,     maxWordLength,
                                 &wordCount, addedIds, unicodeHelper};
  return view;
}

bool ContextDict::addWord(const char* word, int length, int score, int id) {
  return buffer().addWord(word, length, score, id);
}

bool ContextDict::checkadded(int id) {
  return buffer().checkadded(id);
}

}  // namespace kestarinconime

namespace kestarinconime {

bool ContextDict::followerRanksBefore(const PairFollower& a, const PairFollower& b) {
  if (a.frequency != b.frequency) return a.frequency > b.frequency;
  if (a.recency != b.recency) return a.recency > b.recency;
  for (int i = 0; i < a.length && i < b.length; i++) {
    if (a.word[i] != b.word[i]) return a.word[i] < b.word[i];
  }
  return a.length < b.length;
}

// The heap of followers() keeps its worst follower at the root, so that a
// match is compared with one follower before it is copied.
struct ContextDict::FollowerVisitor {
  ContextDict* dict;
  unsigned prefixLength;
  PairFollower* out;
  int maxOut;
  int count;
  long long total;
  PairFollower candidate;

  bool skip(const TstNode*) const { return false; }

  void match(int index) {
    if (index < 0 || static_cast<unsigned>(index) >= dict->tree.items.m_count) return;
    const TstItem<int>* item = dict->tree.items[static_cast<unsigned>(index)];
    const unsigned keyLength = item->key.length();
    if (keyLength <= prefixLength) return;
    const unsigned length = keyLength - prefixLength;
    if (length > static_cast<unsigned>(kMaxPairWordLength)) return;
    const int frequency = static_cast<int>(WordPair::frequencyOf(item->value));
    total += frequency;
    // A full heap refuses a follower that ranks below its worst on the
    // numbers alone before its word is copied: most followers of a busy
    // word are rare ones.
    const int recency = WordPair::recencyOf(item->value);
    if (count == maxOut && (frequency < out[0].frequency ||
                            (frequency == out[0].frequency && recency < out[0].recency)))
      return;
    const char* bytes = item->key.c_str() + prefixLength;
    for (unsigned i = 0; i < length; i++) candidate.word[i] = static_cast<unsigned char>(bytes[i]);
    candidate.word[length] = 0;
    candidate.length = static_cast<int>(length);
    candidate.frequency = frequency;
    candidate.recency = recency;
    if (count < maxOut) {
      out[count++] = candidate;
      std::push_heap(out, out + count, followerRanksBefore);
    } else if (followerRanksBefore(candidate, out[0])) {
      std::pop_heap(out, out + count, followerRanksBefore);
      out[count - 1] = candidate;
      std::push_heap(out, out + count, followerRanksBefore);
    }
  }
};

// The pattern is the previous word's key prefix and "*", matched over the
// pair keys; the heap leaves the best maxOut in out, sorted at the end and
// converted to UTF-16 in place.
int ContextDict::followers(const unsigned short* prevWord, int prevLength, PairFollower* out,
                           int maxOut, long long* total) {
  if (total != nullptr) *total = 0;
  if (out == nullptr || maxOut <= 0 || prevWord == nullptr || prevLength <= 0) return 0;
  if (unicodeHelper == nullptr) return 0;
  if (convertWord(prevWord, prevLength, previousScratch) != kWordConverted) return 0;
  const unsigned prefixLength = previousScratch.length() + 1;
  if (prefixLength <= 1) return 0;
  if (patternScratch.m_capacity < prefixLength + 2) patternScratch.reserve(prefixLength + 2);
  if (patternScratch.m_capacity < prefixLength + 2) {
    logError("ContextDict::followers:Failed allocating a pattern");
    return 0;
  }
  char* pattern = patternScratch.c_str();
  memcpy(pattern, previousScratch.c_str(), previousScratch.length());
  pattern[prefixLength - 1] = WordPair::kSeparator;
  pattern[prefixLength] = '*';
  pattern[prefixLength + 1] = 0;
  patternScratch.m_length = prefixLength + 1;

  FollowerVisitor visitor;
  visitor.dict = this;
  visitor.prefixLength = prefixLength;
  visitor.out = out;
  visitor.maxOut = maxOut;
  visitor.count = 0;
  visitor.total = 0;
  tree.visitMatches(tree.root, reinterpret_cast<const unsigned char*>(pattern), visitor);
  std::sort_heap(out, out + visitor.count, followerRanksBefore);
  for (int i = 0; i < visitor.count; i++) {
    unicodeHelper->Convert1256_2BToUnicode(out[i].word, out[i].length);
  }
  if (total != nullptr) *total = visitor.total;
  return visitor.count;
}

}  // namespace kestarinconime
