// SPDX-License-Identifier: Apache-2.0
// The ternary search tree of word-pair keys: insertion with update, exact
// lookup, wildcard and prefix matching, the balanced bulk build and the
// release of the whole tree.
//
// Depth. add, search, the matcher and clear loop and use no call stack per
// node, so neither long hiKid chains (sorted insertion), long loKid chains
// (reverse-sorted insertion) nor long keys can exhaust the stack. The
// matcher keeps the sides it still has to visit below a wildcard on a work
// list on the heap (see partialMatchSearch).
#include "containers/TernarySearchTree.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "platform/Assert.h"
#include "platform/Log.h"

template <typename T>
TernarySearchTree<T>::TernarySearchTree()
    : items(),
      resultTarget(nullptr),
      root(nullptr),
      itemCount(0),
      lastFoundIndex(-1),
      walkSteps(),
      nodeBlock(nullptr),
      nodeBlockSize(0),
      nodeBlockUsed(0),
      itemBlock(nullptr),
      itemBlockSize(0),
      itemBlockUsed(0),
      looseNodes(0),
      buildKeys(nullptr),
      buildKeyStarts(nullptr) {}

template <typename T>
TernarySearchTree<T>::~TernarySearchTree() {
  clear();
  items.clear();
}

template <typename T>
TstNode* TernarySearchTree<T>::newNode(unsigned char c) {
  if (nodeBlockUsed < nodeBlockSize) return new (&nodeBlock[nodeBlockUsed++]) TstNode(c);
  TstNode* node = new (std::nothrow) TstNode(c);
  if (node != nullptr) looseNodes++;
  return node;
}

template <typename T>
void TernarySearchTree<T>::releaseNode(TstNode* node) {
  if (node >= nodeBlock && node < nodeBlock + nodeBlockSize) return;
  delete node;
  looseNodes--;
}

template <typename T>
TstNode* TernarySearchTree<T>::makeChain(const unsigned char* key, TstNode** end) {
  TstNode* first = newNode(*key);
  if (first == nullptr) return nullptr;
  TstNode* last = first;
  while (last->splitChar != 0) {
    key++;
    TstNode* next = newNode(*key);
    if (next == nullptr) {
      // Nothing of the chain is in the tree yet: release it whole.
      while (first != nullptr) {
        TstNode* following = first->splitChar != 0 ? first->eqKid : nullptr;
        releaseNode(first);
        first = following;
      }
      return nullptr;
    }
    last->eqKid = next;
    last = next;
  }
  last->itemIndex = -1;
  *end = last;
  return first;
}

// Walks the key byte by byte: smaller goes low, greater goes high, equal goes
// down the middle to the next byte; an equal 0 byte is the key's end. Where
// the walk falls off, the rest of the key is built as one chain and hung on
// the side of the last node that the walk would have taken.
template <typename T>
TstNode* TernarySearchTree<T>::add(const unsigned char* key) {
  if (key == nullptr || key[0] == 0) return nullptr;
  TstNode* node = root;
  TstNode* parent = nullptr;
  int side = 0;  // c - parent->splitChar at the last step
  while (node != nullptr) {
    unsigned char c = *key;
    side = static_cast<int>(c) - static_cast<int>(node->splitChar);
    parent = node;
    if (side < 0) {
      node = node->loKid;
    } else if (side > 0) {
      node = node->hiKid;
    } else if (c == 0) {
      lastFoundIndex = node->itemIndex;
      return node;
    } else {
      node = node->eqKid;
      key++;
    }
  }
  lastFoundIndex = -1;
  TstNode* end = nullptr;
  TstNode* chain = makeChain(key, &end);
  if (chain == nullptr) {
    kestarinconime::logError(
        "TernarySearchTree::add Failed allocating node, tree item count was %d", itemCount);
    return nullptr;
  }
  if (parent == nullptr) {
    root = chain;
  } else if (side == 0) {
    parent->eqKid = chain;
  } else if (side < 0) {
    parent->loKid = chain;
  } else {
    parent->hiKid = chain;
  }
  itemCount++;
  return end;
}

// A found key with an item only takes the new value. Otherwise a new item is
// appended; when it cannot be made or the item list cannot grow, the key is
// left with index -1, the item (if made) is released, and itemCount is set
// back to the number of items.
template <typename T>
TstNode* TernarySearchTree<T>::add(const unsigned char* key, const T& value) {
  TstNode* node = add(key);
  if (node == nullptr) return nullptr;
  if (lastFoundIndex != -1) {
    items[static_cast<unsigned int>(lastFoundIndex)]->value = value;
    node->itemIndex = lastFoundIndex;
    return node;
  }
  const char* text = reinterpret_cast<const char*>(key);
  TstItem<T>* item = nullptr;
  if (itemBlockUsed < itemBlockSize) {
    item = &itemBlock[itemBlockUsed++];
    item->key = text;
    item->value = value;
  } else {
    item = new (std::nothrow) TstItem<T>(text, value);
  }
  if (item == nullptr || item->key.m_capacity == 0) {
    // A key whose copy failed is as useless as no item at all.
    releaseItem(item);
    kestarinconime::logError(
        "TernarySearchTree::add1 Failed allocating item, tree item count was %d", itemCount);
    node->itemIndex = -1;
    itemCount = static_cast<int>(items.m_count);
    return nullptr;
  }
  unsigned int before = items.m_count;
  items.insert(item, items.m_count);
  if (items.m_count == before) {
    // Vector has logged the failed growth.
    releaseItem(item);
    node->itemIndex = -1;
    itemCount = static_cast<int>(items.m_count);
    return nullptr;
  }
  node->itemIndex = static_cast<int>(items.m_count) - 1;
  itemCount = static_cast<int>(items.m_count);
  return node;
}

// The walk of add without any change.
template <typename T>
int TernarySearchTree<T>::search(const unsigned char* key) {
  TstNode* end = walkKey(key, [](TstNode*) { return true; });
  return end != nullptr ? end->itemIndex : -1;
}

template <typename T>
bool TernarySearchTree<T>::pathTo(const unsigned char* key, Vector<TstNode*>& path) {
  path.m_count = 0;
  bool complete = true;
  walkKey(key, [&path, &complete](TstNode* node) {
    const unsigned int before = path.m_count;
    path.insert(node, path.m_count);
    complete = path.m_count != before;
    return complete;
  });
  return complete;
}

template <typename T>
void TernarySearchTree<T>::partialMatchSearch(TstNode* node, const unsigned char* pattern) {
  if (resultTarget == nullptr || pattern == nullptr) return;
  AppendMatches sink = {this};
  visitMatches(node, pattern, sink);
}

template <typename T>
bool TernarySearchTree<T>::pushStep(TstNode* node, const unsigned char* pattern, bool resume) {
  const unsigned int before = walkSteps.m_count;
  WalkStep step = {node, pattern, resume};
  if (before < walkSteps.m_capacity) {  // the common case: room kept from earlier walks
    walkSteps.m_elements[before] = step;
    walkSteps.m_count = before + 1;
    return true;
  }
  walkSteps.insert(step, walkSteps.m_count);
  return walkSteps.m_count != before;
}

template <typename T>
void TernarySearchTree<T>::appendMatch(int itemIndex) {
  Vector<int>& target = *resultTarget;
  if (target.m_count < target.m_capacity) {
    target.m_elements[target.m_count++] = itemIndex;
  } else {
    target.insert(itemIndex, target.m_count);
  }
}

template <typename T>
void TernarySearchTree<T>::truncateSteps(unsigned int count) {
  walkSteps.m_count = count;
}

// Prefix search: the pattern with "*" appended. If that copy cannot be made
// whole the result is empty, never a wider match.
template <typename T>
Vector<int> TernarySearchTree<T>::matchPattern(const unsigned char* pattern) {
  const char* text = reinterpret_cast<const char*>(pattern);
  myString prefix(text);
  unsigned int wanted = static_cast<unsigned int>(text != nullptr ? strlen(text) : 0) + 1;
  prefix.append('*');
  Vector<int> result;
  if (prefix.length() != wanted) return result;
  resultTarget = &result;
  partialMatchSearch(root, reinterpret_cast<const unsigned char*>(prefix.c_str()));
  // The result is about to move out of this frame; leave no pointer to it.
  resultTarget = nullptr;
  return result;
}

template <typename T>
Vector<int> TernarySearchTree<T>::matchPatternVector(Vector<myString*>& patterns, int count) {
  Vector<int> result;
  if (count > static_cast<int>(patterns.m_count)) count = static_cast<int>(patterns.m_count);
  for (int i = 0; i < count; i++) {
    myString* pattern = patterns[static_cast<unsigned int>(i)];
    if (pattern == nullptr) continue;
    Vector<int> found = matchPattern(reinterpret_cast<const unsigned char*>(pattern->c_str()));
    if (found.m_count > 0) result.insert(found.getElements(), found.m_count, result.m_count);
  }
  return result;
}

template <typename T>
void TernarySearchTree<T>::buildBalancedTree(Vector<TstItem<T>>& source) {
  int n = static_cast<int>(source.m_count);
  if (n <= 0) return;
  clear();
  sortItems(source);
  items.resize(static_cast<unsigned int>(n));
  const SortedItems sorted = {source, buildKeys, buildKeyStarts};
  reserveBlocks(sorted);
  bool built = buildFromSorted(sorted);
  releaseBuildKeys();
  if (!built) buildBalancedTreeRecursive(source, 0, n - 1);
}

// The build reads the keys position by position many times over, and so
// does the caller after it: keys in sorted order keep those reads in
// sequence. Without the memory for that the keys stay where they are and
// every read goes through order.
template <typename T>
void TernarySearchTree<T>::buildBalancedTree(char* keys, size_t* starts, T* values, unsigned int n,
                                             unsigned int* order) {
  static_assert(sizeof(T) <= sizeof(size_t), "values are moved through the starts' work array");
  if (n == 0) return;
  clear();
  sortPositions(keys, starts, n, order);
  size_t keyBytes = 0;
  for (unsigned int i = 0; i < n; i++) keyBytes += strlen(keys + starts[i]) + 1;
  char* sortedKeys = static_cast<char*>(malloc(keyBytes));
  size_t* work = static_cast<size_t*>(malloc(static_cast<size_t>(n) * sizeof(size_t)));
  if (sortedKeys != nullptr && work != nullptr) {
    size_t at = 0;
    for (unsigned int i = 0; i < n; i++) {
      const char* key = keys + starts[order[i]];
      const size_t length = strlen(key);
      work[i] = at;
      memcpy(sortedKeys + at, key, length + 1);
      at += length + 1;
    }
    memcpy(keys, sortedKeys, keyBytes);
    memcpy(starts, work, static_cast<size_t>(n) * sizeof(size_t));
    T* movedValues = reinterpret_cast<T*>(work);
    for (unsigned int i = 0; i < n; i++) movedValues[i] = values[order[i]];
    memcpy(values, movedValues, static_cast<size_t>(n) * sizeof(T));
    for (unsigned int i = 0; i < n; i++) order[i] = i;
  }
  free(sortedKeys);
  free(work);
  items.resize(n);
  const SortedArrays sorted = {keys, starts, values, order, n};
  reserveBlocks(sorted);
  if (!buildFromSorted(sorted)) insertMedianFirst(sorted, 0, static_cast<int>(n) - 1);
}

namespace {

// A run of equal keys in the sorted items: where it starts, the insertion
// rank of its first and of its last item in the median-first order, and the
// item index its key gets.
struct KeyGroup {
  unsigned int start;
  unsigned int firstRank;
  unsigned int lastRank;
  unsigned int lastPosition;
  int itemIndex;
};

// One byte position still to be built: the groups [first, end) sharing the
// bytes before depth, and the slot that receives the position's subtree.
struct BuildStep {
  TstNode** slot;
  unsigned int first;
  unsigned int end;
  size_t depth;
};

// The work arrays of one build from sorted keys, released with it: per
// sorted position its arrival rank, the runs of equal keys, and per rank
// the run that it opens (-1 for none).
struct BuildWork {
  unsigned int* rank;
  KeyGroup* groups;
  int* groupByRank;
  BuildWork(unsigned int n, unsigned int groupCount)
      : rank(static_cast<unsigned int*>(malloc(static_cast<size_t>(n) * sizeof(unsigned int)))),
        groups(static_cast<KeyGroup*>(malloc(static_cast<size_t>(groupCount) * sizeof(KeyGroup)))),
        groupByRank(static_cast<int*>(malloc(static_cast<size_t>(n) * sizeof(int)))) {}
  ~BuildWork() {
    free(rank);
    free(groups);
    free(groupByRank);
  }
  BuildWork(const BuildWork&) = delete;
  BuildWork& operator=(const BuildWork&) = delete;
  bool allocated() const { return rank != nullptr && groups != nullptr && groupByRank != nullptr; }
};

// Fills rank[0 .. n-1] with the arrival of each sorted position in the order
// of buildBalancedTreeRecursive: the middle of a range, then its lower half,
// then its upper half. False when the list of ranges cannot grow.
bool rankArrivals(unsigned int n, unsigned int* rank) {
  struct Range {
    int lo;
    int hi;
  };
  Vector<Range> ranges;
  Range whole = {0, static_cast<int>(n) - 1};
  ranges.insert(whole, 0);
  if (ranges.m_count != 1) return false;
  unsigned int next = 0;
  while (ranges.m_count > 0) {
    Range r = ranges.m_elements[--ranges.m_count];
    if (r.lo > r.hi) continue;
    int mid = r.lo + (r.hi + 1 - r.lo) / 2;
    rank[mid] = next++;
    Range upper = {mid + 1, r.hi};
    Range lower = {r.lo, mid - 1};
    unsigned int before = ranges.m_count;
    ranges.insert(upper, ranges.m_count);
    ranges.insert(lower, ranges.m_count);
    if (ranges.m_count != before + 2) return false;
  }
  return next == n;
}

// Writes the runs of equal keys of the sorted input into groups (at most
// capacity of them), each with its first position and the earliest and
// latest arrival among its keys; an empty key, for which add makes nothing,
// belongs to none. Returns the number of runs, or capacity + 1 when there
// are more (the blocks were made for another input).
template <typename Sorted>
unsigned int groupKeys(const Sorted& sorted, const unsigned int* rank, KeyGroup* groups,
                       unsigned int capacity) {
  unsigned int groupCount = 0;
  for (unsigned int i = 0; i < sorted.count(); i++) {
    const char* key = sorted.key(i);
    if (key[0] == 0) continue;
    if (groupCount == 0 || strcmp(sorted.key(groups[groupCount - 1].start), key) != 0) {
      if (groupCount == capacity) return capacity + 1;
      KeyGroup group = {i, rank[i], rank[i], i, -1};
      groups[groupCount++] = group;
    } else {
      KeyGroup& group = groups[groupCount - 1];
      if (rank[i] < group.firstRank) group.firstRank = rank[i];
      if (rank[i] > group.lastRank) {
        group.lastRank = rank[i];
        group.lastPosition = i;
      }
    }
  }
  return groupCount;
}

// Makes the item of every group from itemBlock, in the order of the groups'
// first arrivals (the item indices that insertion gives), with the group's
// key and the value of its last arrival, and lists it in items; sets each
// group's itemIndex. False when a key cannot be copied (logged as add logs
// it) or items cannot grow.
template <typename T, typename Sorted>
bool makeItems(const Sorted& sorted, const BuildWork& work, unsigned int groupCount,
               TstItem<T>* itemBlock, Vector<TstItem<T>*>& items) {
  const unsigned int n = sorted.count();
  for (unsigned int r = 0; r < n; r++) work.groupByRank[r] = -1;
  for (unsigned int g = 0; g < groupCount; g++) {
    work.groupByRank[work.groups[g].firstRank] = static_cast<int>(g);
  }
  int index = 0;
  for (unsigned int r = 0; r < n; r++) {
    if (work.groupByRank[r] < 0) continue;
    KeyGroup& group = work.groups[work.groupByRank[r]];
    group.itemIndex = index;
    TstItem<T>* item = &itemBlock[index];
    item->key = sorted.key(group.start);
    item->value = sorted.value(group.lastPosition);
    if (item->key.m_capacity == 0) {
      kestarinconime::logError(
          "TernarySearchTree::add1 Failed allocating item, tree item count was %d", index);
      return false;
    }
    items.insert(item, items.m_count);
    index++;
  }
  return items.m_count == groupCount;
}

// Builds the nodes of the groups from nodeBlock (*used of its blockSize
// nodes taken so far) and hangs them at *root. One position at a time: its
// runs of equal bytes in byte order, each run arriving with its earliest
// key; the stack holds the right spine of the tree built so far, every node
// there arrived before those above it. False when the list of positions
// still to build cannot grow.
template <typename Sorted>
bool buildNodes(const Sorted& sorted, const KeyGroup* groups, unsigned int groupCount,
                TstNode* nodeBlock, size_t blockSize, size_t* used, TstNode** root) {
  Vector<BuildStep> steps;
  BuildStep first = {root, 0, groupCount, 0};
  steps.insert(first, 0);
  if (steps.m_count != 1) return false;
  TstNode* spine[257];
  unsigned int spineArrival[257];
  while (steps.m_count > 0) {
    BuildStep step = steps.m_elements[--steps.m_count];
    int height = 0;
    unsigned int g = step.first;
    while (g < step.end) {
      const unsigned char c = static_cast<unsigned char>(sorted.key(groups[g].start)[step.depth]);
      unsigned int runEnd = g;
      unsigned int arrival = groups[g].firstRank;
      while (runEnd < step.end &&
             static_cast<unsigned char>(sorted.key(groups[runEnd].start)[step.depth]) == c) {
        if (groups[runEnd].firstRank < arrival) arrival = groups[runEnd].firstRank;
        runEnd++;
      }
      // The block holds exactly the nodes that the distinct keys need.
      KESTARIN_ASSERT(*used < blockSize);
      TstNode* node = new (&nodeBlock[(*used)++]) TstNode(c);
      TstNode* last = nullptr;
      while (height > 0 && spineArrival[height - 1] > arrival) last = spine[--height];
      node->loKid = last;
      if (height > 0) spine[height - 1]->hiKid = node;
      spine[height] = node;
      spineArrival[height++] = arrival;
      if (c == 0) {
        node->itemIndex = groups[g].itemIndex;  // a 0 byte sorts first: no run follows it
      } else {
        BuildStep below = {&node->eqKid, g, runEnd, step.depth + 1};
        unsigned int before = steps.m_count;
        if (before < steps.m_capacity) {  // the common case: room from earlier positions
          steps.m_elements[before] = below;
          steps.m_count = before + 1;
        } else {
          steps.insert(below, steps.m_count);
          if (steps.m_count != before + 1) return false;
        }
      }
      g = runEnd;
    }
    *step.slot = height > 0 ? spine[0] : nullptr;
  }
  return true;
}

}  // namespace

// The tree that median-first insertion gives, built straight from the
// sorted keys. Inserting keys one by one, the node of a byte at a position
// is made by the first key to arrive with that byte there, and it hangs
// where the search for it falls off the nodes made before: the nodes of one
// position form the binary search tree that inserting their bytes in the
// order of first arrival makes, which is the tree whose root is the byte
// that arrived first, with the same rule on each side (built below with one
// stack pass per position). A key's item is made when it first arrives and
// takes the value of its last arrival; item indices follow first arrivals.
// So the nodes, their places, the item indices and the values are those of
// buildBalancedTreeRecursive, without searching from the root for every key.
// Needs both blocks and its work arrays; false (nothing changed) without.
template <typename T>
template <typename Sorted>
bool TernarySearchTree<T>::buildFromSorted(const Sorted& sorted) {
  if (nodeBlock == nullptr || itemBlock == nullptr) return false;
  const unsigned int n = sorted.count();
  BuildWork work(n, itemBlockSize);
  const bool built = work.allocated() && rankArrivals(n, work.rank) &&
                     groupKeys(sorted, work.rank, work.groups, itemBlockSize) == itemBlockSize &&
                     makeItems(sorted, work, itemBlockSize, itemBlock, items) &&
                     buildNodes(sorted, work.groups, itemBlockSize, nodeBlock, nodeBlockSize,
                                &nodeBlockUsed, &root);
  if (!built) {
    abandonBuild();
    return false;
  }
  KESTARIN_ASSERT(nodeBlockUsed == nodeBlockSize);
  itemCount = static_cast<int>(items.m_count);
  itemBlockUsed = itemBlockSize;
  lastFoundIndex = -1;
  return true;
}

// Back to the start: the insertion path builds the tree instead.
template <typename T>
void TernarySearchTree<T>::abandonBuild() {
  for (unsigned int i = 0; i < itemBlockSize; i++) itemBlock[i].key.freeBuffer();
  items.m_count = 0;
  nodeBlockUsed = 0;
  root = nullptr;
}

namespace {

// An item of a sort: the first sixteen key bytes as two big-endian numbers
// (zero after the key's end), so that most comparisons are integer
// comparisons, and the item's position.
struct SortEntry {
  uint64_t high;
  uint64_t low;
  unsigned int position;
};

// Eight bytes of key from offset on, big-endian, zero after the key's end;
// *ended is set when the key ends within them.
uint64_t keyWord(const char* key, bool* ended) {
  uint64_t word = 0;
  int i = 0;
  for (; i < 8 && key[i] != 0; i++) word = (word << 8) | static_cast<unsigned char>(key[i]);
  *ended = i < 8;
  return i == 0 ? 0 : word << (8 * (8 - i));
}

// Fills entries[0 .. n-1] with the keys keyOf(0 .. n-1) and sorts them:
// strcmp order of the keys (bytes unsigned), equal keys by position.
template <typename KeyOf>
void sortEntries(SortEntry* entries, unsigned int n, KeyOf keyOf) {
  for (unsigned int i = 0; i < n; i++) {
    const char* key = keyOf(i);
    bool ended = false;
    entries[i].high = keyWord(key, &ended);
    entries[i].low = ended ? 0 : keyWord(key + 8, &ended);
    entries[i].position = i;
  }
  std::sort(entries, entries + n, [&keyOf](const SortEntry& a, const SortEntry& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    // Equal prefixes without a zero byte: the keys go on past sixteen bytes.
    if ((a.low & 0xFF) != 0) {
      int order = strcmp(keyOf(a.position) + 16, keyOf(b.position) + 16);
      if (order != 0) return order < 0;
    }
    return a.position < b.position;
  });
}

}  // namespace

// Without memory for the work array the positions are sorted by a stable
// sort of plain comparisons, which gives the same order.
template <typename T>
void TernarySearchTree<T>::sortPositions(const char* keys, const size_t* starts, unsigned int n,
                                         unsigned int* order) {
  SortEntry* entries = static_cast<SortEntry*>(malloc(static_cast<size_t>(n) * sizeof(SortEntry)));
  if (entries == nullptr) {
    for (unsigned int i = 0; i < n; i++) order[i] = i;
    std::stable_sort(order, order + n, [keys, starts](unsigned int a, unsigned int b) {
      return strcmp(keys + starts[a], keys + starts[b]) < 0;
    });
    return;
  }
  sortEntries(entries, n, [keys, starts](unsigned int i) { return keys + starts[i]; });
  for (unsigned int i = 0; i < n; i++) order[i] = entries[i].position;
  free(entries);
}

// strcmp order of the keys (bytes unsigned), equal keys in their order in
// source; that is the order in which qsort's merge sort leaves them. The
// items are then moved into that order as plain bytes, as the vector's own
// sort does. Without memory for the two work arrays the vector's sort is
// used instead.
template <typename T>
void TernarySearchTree<T>::sortItems(Vector<TstItem<T>>& source) {
  const unsigned int n = source.m_count;
  SortEntry* entries = static_cast<SortEntry*>(malloc(static_cast<size_t>(n) * sizeof(SortEntry)));
  void* moved = malloc(static_cast<size_t>(n) * sizeof(TstItem<T>));
  if (entries == nullptr || moved == nullptr) {
    free(entries);
    free(moved);
    source.sort();
    return;
  }
  TstItem<T>* elements = source.m_elements;
  size_t keyBytes = 0;
  for (unsigned int i = 0; i < n; i++) keyBytes += elements[i].key.length() + 1;
  sortEntries(entries, n, [elements](unsigned int i) { return elements[i].key.c_str(); });
  // The keys in sorted order in one block, for the build to read in order.
  buildKeys = static_cast<char*>(malloc(keyBytes));
  buildKeyStarts = static_cast<size_t*>(malloc(static_cast<size_t>(n) * sizeof(size_t)));
  if (buildKeys == nullptr || buildKeyStarts == nullptr) releaseBuildKeys();
  char* target = static_cast<char*>(moved);
  size_t at = 0;
  for (unsigned int i = 0; i < n; i++) {
    const TstItem<T>& item = elements[entries[i].position];
    if (buildKeys != nullptr) {
      buildKeyStarts[i] = at;
      memcpy(buildKeys + at, item.key.c_str(), static_cast<size_t>(item.key.length()) + 1);
      at += item.key.length() + 1;
    }
    memcpy(target + static_cast<size_t>(i) * sizeof(TstItem<T>), static_cast<const void*>(&item),
           sizeof(TstItem<T>));
  }
  memcpy(static_cast<void*>(elements), moved, static_cast<size_t>(n) * sizeof(TstItem<T>));
  free(moved);
  free(entries);
}

template <typename T>
void TernarySearchTree<T>::releaseBuildKeys() {
  free(buildKeys);
  free(buildKeyStarts);
  buildKeys = nullptr;
  buildKeyStarts = nullptr;
}

// A key of the sorted items takes one node per byte and one for its end,
// less the nodes it shares with the key before it: one per byte of their
// common prefix, and all of them for an equal key. Items and nodes for the
// build come from one block each; when a block cannot be made the build
// takes them one by one as add does.
template <typename T>
template <typename Sorted>
void TernarySearchTree<T>::reserveBlocks(const Sorted& sorted) {
  size_t nodes = 0;
  unsigned int keys = 0;
  const char* previous = nullptr;
  for (unsigned int i = 0; i < sorted.count(); i++) {
    const char* key = sorted.key(i);
    if (key[0] == 0) continue;  // an empty key makes nothing
    size_t common = 0;
    if (previous != nullptr) {
      while (previous[common] == key[common] && key[common] != 0) common++;
      if (previous[common] == key[common]) {  // the same key again
        previous = key;
        continue;
      }
    }
    nodes += strlen(key + common) + 1;
    keys++;
    previous = key;
  }
  if (nodes > 0 && nodes <= 0x7FFFFFFF) {
    nodeBlock = static_cast<TstNode*>(operator new(nodes * sizeof(TstNode), std::nothrow));
    if (nodeBlock != nullptr) nodeBlockSize = nodes;
  }
  if (keys > 0) {
    itemBlock = new (std::nothrow) TstItem<T>[keys];
    if (itemBlock != nullptr) itemBlockSize = keys;
  }
}

template <typename T>
void TernarySearchTree<T>::releaseItem(TstItem<T>* item) {
  if (item >= itemBlock && item < itemBlock + itemBlockSize) {
    item->key.freeBuffer();
    return;
  }
  delete item;
}

// mid is the middle of an odd range and the upper middle of an even one; the
// lower half recurses, the upper half loops.
template <typename T>
void TernarySearchTree<T>::buildBalancedTreeRecursive(Vector<TstItem<T>>& source, int lo, int hi) {
  while (lo <= hi && hi >= 0) {
    int mid = lo + (hi + 1 - lo) / 2;
    TstItem<T>& item = source[static_cast<unsigned int>(mid)];
    add(reinterpret_cast<const unsigned char*>(item.key.c_str()), item.value);
    buildBalancedTreeRecursive(source, lo, mid - 1);
    lo = mid + 1;
  }
}

// The same order of insertion as buildBalancedTreeRecursive.
template <typename T>
template <typename Sorted>
void TernarySearchTree<T>::insertMedianFirst(const Sorted& sorted, int lo, int hi) {
  while (lo <= hi && hi >= 0) {
    int mid = lo + (hi + 1 - lo) / 2;
    add(reinterpret_cast<const unsigned char*>(sorted.key(static_cast<unsigned int>(mid))),
        sorted.value(static_cast<unsigned int>(mid)));
    insertMedianFirst(sorted, lo, mid - 1);
    lo = mid + 1;
  }
}

// The nodes of the block are released with it; the walk over the tree is
// needed only when nodes were added one by one. Items from the block go with
// the block as well.
template <typename T>
void TernarySearchTree<T>::clear() {
  if (looseNodes > 0) deleteNodes(root);
  operator delete(nodeBlock, std::nothrow);
  nodeBlock = nullptr;
  nodeBlockSize = 0;
  nodeBlockUsed = 0;
  for (unsigned int i = 0; i < items.m_count; i++) {
    TstItem<T>* item = items.m_elements[i];
    if (item < itemBlock || item >= itemBlock + itemBlockSize) delete item;
  }
  delete[] itemBlock;
  itemBlock = nullptr;
  itemBlockSize = 0;
  itemBlockUsed = 0;
  items.clear();
  root = nullptr;
  itemCount = 0;
  lastFoundIndex = -1;
}

// Releases the subtree without recursion or extra memory: a node with a
// smaller side is rotated right (its loKid comes up, the node hangs on that
// child's hiKid); a node without one has its middle chain folded into the
// free loKid slot; a node with neither is released and the walk goes on with
// its hiKid. Every node is released once; the order is not the traversal
// order, which nothing observes.
template <typename T>
void TernarySearchTree<T>::deleteNodes(TstNode* node) {
  while (node != nullptr) {
    if (node->loKid != nullptr) {
      TstNode* low = node->loKid;
      node->loKid = low->hiKid;
      low->hiKid = node;
      node = low;
    } else if (node->splitChar != 0 && node->eqKid != nullptr) {
      node->loKid = node->eqKid;
      node->eqKid = nullptr;
    } else {
      TstNode* next = node->hiKid;
      releaseNode(node);
      node = next;
    }
  }
}

template class TernarySearchTree<int>;
