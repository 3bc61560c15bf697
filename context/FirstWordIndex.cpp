// SPDX-License-Identifier: Apache-2.0
// Building the first-word index after a load and keeping it up to date as
// pairs are learned.
#include "context/FirstWordIndex.h"

#include <string.h>

#include "platform/Assert.h"
#include "platform/Log.h"
#include "storage/WordPair.h"

namespace kestarinconime {

namespace {

// The value that sums up two: the later stamp and the higher frequency.
int combine(int a, int b) {
  int recency = WordPair::recencyOf(a) > WordPair::recencyOf(b) ? WordPair::recencyOf(a)
                                                                 : WordPair::recencyOf(b);
  unsigned frequency = WordPair::frequencyOf(a) > WordPair::frequencyOf(b)
                           ? WordPair::frequencyOf(a)
                           : WordPair::frequencyOf(b);
  return WordPair::packValue(recency, static_cast<int>(frequency));
}

#if KESTARIN_INVARIANTS_CHECKED
// Whether mark sums up value: a stamp and a frequency at least as high.
bool covers(int mark, int value) {
  return WordPair::recencyOf(mark) >= WordPair::recencyOf(value) &&
         WordPair::frequencyOf(mark) >= WordPair::frequencyOf(value);
}
#endif

// The length of the first word of a key: up to its first separator, or
// the whole key.
unsigned firstWordLength(const char* key, unsigned length) {
  int separator = WordPair::separatorOf(key, length);
  return separator < 0 ? length : static_cast<unsigned>(separator);
}

}  // namespace

FirstWordIndex::FirstWordIndex()
    : m_index(), m_pattern(), m_matches(), m_path(), m_marksValid(true) {}

uint32_t FirstWordIndex::emptyMark() {
  return static_cast<uint32_t>(WordPair::packValue(-32768, 0));
}

uint32_t FirstWordIndex::markOf(const TstNode* node) {
  int mark = static_cast<int>(emptyMark());
  if (node->splitChar == 0) {
    if (node->itemIndex >= 0) mark = m_index.items.m_elements[node->itemIndex]->value;
  } else if (node->eqKid != nullptr) {
    mark = combine(mark, static_cast<int>(node->eqKid->mark));
  }
  if (node->loKid != nullptr) mark = combine(mark, static_cast<int>(node->loKid->mark));
  if (node->hiKid != nullptr) mark = combine(mark, static_cast<int>(node->hiKid->mark));
  return static_cast<uint32_t>(mark);
}

// Children before parents: a node is pushed, then its children above it; a
// node is marked when it comes up the second time. When the work list
// cannot grow the marks are not to be used until the next rebuild.
void FirstWordIndex::markAll() {
  m_marksValid = true;
  struct Visit {
    TstNode* node;
    bool childrenDone;
  };
  Vector<Visit> pending;
  if (m_index.root != nullptr) pending.insert(Visit{m_index.root, false}, 0);
  while (pending.m_count > 0) {
    Visit visit = pending.m_elements[pending.m_count - 1];
    if (visit.childrenDone) {
      pending.m_count--;
      visit.node->mark = markOf(visit.node);
      continue;
    }
    pending.m_elements[pending.m_count - 1].childrenDone = true;
    TstNode* children[3] = {visit.node->loKid, visit.node->hiKid,
                            visit.node->splitChar != 0 ? visit.node->eqKid : nullptr};
    for (TstNode* child : children) {
      if (child == nullptr) continue;
      unsigned before = pending.m_count;
      pending.insert(Visit{child, false}, pending.m_count);
      if (pending.m_count == before) {
        m_marksValid = false;
        return;
      }
    }
  }
}

void FirstWordIndex::markPath(const unsigned char* key) {
  if (!m_index.pathTo(key, m_path)) {
    m_marksValid = false;
    return;
  }
  for (unsigned i = m_path.m_count; i > 0; i--) {
    m_path.m_elements[i - 1]->mark = markOf(m_path.m_elements[i - 1]);
  }
#if KESTARIN_INVARIANTS_CHECKED
  // Every node of the path holds the key in its subtree, so its mark sums
  // up the key's value.
  const int found = m_index.search(key);
  if (found >= 0) {
    const int value = m_index.items.m_elements[found]->value;
    for (unsigned i = 0; i < m_path.m_count; i++) {
      KESTARIN_ASSERT(covers(static_cast<int>(m_path.m_elements[i]->mark), value));
    }
  }
#endif
}

FirstWordIndex::~FirstWordIndex() {}

namespace {

// Whether sorted key k is key[0 .. length-1] (keys hold no 0 byte).
template <typename Sorted>
bool sameKey(const Sorted& sorted, unsigned k, const char* key, unsigned length) {
  return sorted.length(k) == length && memcmp(sorted.key(k), key, length) == 0;
}

}  // namespace

bool FirstWordIndex::rebuild(Vector<TstItem<int>>& sorted, TernarySearchTree<int>& pairs) {
  const TernarySearchTree<int>::SortedItems items = {sorted, nullptr, nullptr};
  return rebuildFrom(items, pairs);
}

bool FirstWordIndex::rebuild(const char* keys, const size_t* starts, const int* values,
                             const unsigned* order, unsigned n, TernarySearchTree<int>& pairs) {
  const TernarySearchTree<int>::SortedArrays arrays = {keys, starts, values, order, n};
  return rebuildFrom(arrays, pairs);
}

// The sorted keys of one first word stand together: a key "w;..." sorts
// after every key whose first bytes are smaller and before every one whose
// first bytes are greater, whatever follows. One pass sums each run up.
template <typename Sorted>
bool FirstWordIndex::rebuildFrom(const Sorted& sorted, TernarySearchTree<int>& pairs) {
  m_index.clear();
  m_marksValid = true;
  Vector<TstItem<int>> words;
  const unsigned n = sorted.count();
  unsigned i = 0;
  while (i < n) {
    const char* key = sorted.key(i);
    const unsigned keyLength = sorted.length(i);
    const unsigned length = firstWordLength(key, keyLength);
    int value = 0;
    bool any = false;
    unsigned j = i;
    for (; j < n; j++) {
      // A key of the same first word starts with it and has the separator
      // (or its end) right after it.
      const char* other = sorted.key(j);
      const unsigned otherLength = sorted.length(j);
      if (j > i && (otherLength < length || memcmp(other, key, length) != 0 ||
                    (otherLength > length && other[length] != WordPair::kSeparator))) {
        break;
      }
      if (otherLength == 0) continue;  // an empty key is not in the tree
      int pairValue = sorted.value(j);
      const bool repeated = (j > i && sameKey(sorted, j - 1, other, otherLength)) ||
                            (j + 1 < n && sameKey(sorted, j + 1, other, otherLength));
      if (repeated) {
        int found = pairs.search(reinterpret_cast<const unsigned char*>(other));
        if (found < 0) continue;
        pairValue = pairs.items.m_elements[found]->value;
      }
      value = any ? combine(value, pairValue) : pairValue;
      any = true;
    }
    if (any && length > 0) {
      unsigned before = words.m_count;
      words.insert(TstItem<int>(), words.m_count);
      if (words.m_count == before) break;
      TstItem<int>& word = words.m_elements[before];
      word.key.append(key, length);
      word.value = value;
      if (word.key.length() != length) {
        words.m_count = before;
        break;
      }
    }
    i = j;
  }
  if (i < n) {
    logError("FirstWordIndex::rebuild Failed allocating the words");
    return false;
  }
  m_index.buildBalancedTree(words);
  markAll();
  return true;
}

bool FirstWordIndex::learned(const myString& first, int value, bool hadValue, int oldValue,
                             TernarySearchTree<int>& pairs) {
  if (first.length() == 0) return true;  // an empty first word is never offered
  const unsigned char* key = reinterpret_cast<const unsigned char*>(first.c_str());
  int found = m_index.search(key);
  if (found < 0) {
    bool added = m_index.add(key, value) != nullptr;
    markPath(key);
    return added;
  }
  int& held = m_index.items.m_elements[found]->value;
  const int combined = combine(held, value);
  // A stamp replaced by an earlier one may have been the latest: then the
  // word's pairs say what the latest is now.
  if (hadValue && WordPair::recencyOf(oldValue) == WordPair::recencyOf(held) &&
      WordPair::recencyOf(value) < WordPair::recencyOf(oldValue)) {
    int summed = 0;
    if (summarise(first, pairs, &summed)) {
      held = summed;
      markPath(key);
      return true;
    }
  }
  held = combined;
  markPath(key);
  return true;
}

bool FirstWordIndex::summarise(const myString& first, TernarySearchTree<int>& pairs, int* value) {
  m_pattern.clear();
  m_pattern.append(first.c_str(), first.length());
  m_pattern.append(WordPair::kSeparator);
  m_pattern.append('*');
  if (m_pattern.length() != first.length() + 2) return false;
  m_matches.m_count = 0;
  Vector<int>* target = pairs.resultTarget;
  pairs.resultTarget = &m_matches;
  pairs.partialMatchSearch(pairs.root, reinterpret_cast<const unsigned char*>(m_pattern.c_str()));
  pairs.resultTarget = target;
  bool any = false;
  for (unsigned m = 0; m < m_matches.m_count; m++) {
    int found = m_matches.m_elements[m];
    if (found < 0) continue;
    int pairValue = pairs.items.m_elements[found]->value;
    *value = any ? combine(*value, pairValue) : pairValue;
    any = true;
  }
  return any;
}

}  // namespace kestarinconime
