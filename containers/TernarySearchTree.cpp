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

#include <new>

#include "platform/Log.h"

template <typename T>
TernarySearchTree<T>::TernarySearchTree()
    : items(), resultTarget(nullptr), root(nullptr), itemCount(0), lastFoundIndex(-1) {}

template <typename T>
TernarySearchTree<T>::~TernarySearchTree() {
  clear();
  items.clear();
}

template <typename T>
TstNode* TernarySearchTree<T>::makeChain(const unsigned char* key, TstNode** end) {
  TstNode* first = new (std::nothrow) TstNode(*key);
  if (first == nullptr) return nullptr;
  TstNode* last = first;
  while (last->splitChar != 0) {
    key++;
    TstNode* next = new (std::nothrow) TstNode(*key);
    if (next == nullptr) {
      // Nothing of the chain is in the tree yet: release it whole.
      while (first != nullptr) {
        TstNode* following = first->splitChar != 0 ? first->eqKid : nullptr;
        delete first;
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
    kestarinconime::logError("TernarySearchTree::add Failed allocating node, tree item count was %d",
                             itemCount);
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
  TstItem<T>* item = new (std::nothrow) TstItem<T>(text, value);
  if (item == nullptr || item->key.m_capacity == 0) {
    // A key whose copy failed is as useless as no item at all.
    delete item;
    kestarinconime::logError("TernarySearchTree::add1 Failed allocating item, tree item count was %d",
                             itemCount);
    node->itemIndex = -1;
    itemCount = static_cast<int>(items.m_count);
    return nullptr;
  }
  unsigned int before = items.m_count;
  items.insert(item, items.m_count);
  if (items.m_count == before) {
    // Vector has logged the failed growth.
    delete item;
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
  if (key == nullptr) return -1;
  TstNode* node = root;
  while (node != nullptr) {
    unsigned char c = *key;
    if (c < node->splitChar) {
      node = node->loKid;
    } else if (c > node->splitChar) {
      node = node->hiKid;
    } else if (c == 0) {
      return node->itemIndex;
    } else {
      node = node->eqKid;
      key++;
    }
  }
  return -1;
}

// Visits the smaller side, then the middle, then the key ending here, then
// the greater side, which gives ascending key order. "*" never advances the
// pattern, so whatever follows it is never read.
//
// The walk uses no call stack per node. An ordinary pattern byte takes
// exactly one of the three sides at each node, so that part is a loop. At a
// wildcard every side may hold matches; the walk goes on into the smaller
// side (or, without one, into the middle) at once and keeps what remains of
// the node on the work list walkSteps: a Resume step (middle, end, greater
// side) before going low, an Enter step for the greater side before going
// into the middle. A node with nothing left to do is not kept, so a long
// key without branches costs no entry at all, and the list never holds
// more entries than nodes on the current path. The list is kept between
// searches and only grows; when it cannot grow ("vector::insert1 Failed
// allocating ..." has been logged) the walk stops with the matches found
// so far, never more.
template <typename T>
void TernarySearchTree<T>::partialMatchSearch(TstNode* node, const unsigned char* pattern) {
  if (resultTarget == nullptr || pattern == nullptr) return;
  const unsigned int base = walkSteps.m_count;
  bool resume = false;
  for (;;) {
    while (node != nullptr) {
      const unsigned char c = *pattern;
      const unsigned char split = node->splitChar;
      if (c != '*' && c != '?') {
        if (c < split) {
          node = node->loKid;
        } else if (c > split) {
          node = node->hiKid;
        } else if (c == 0) {
          resultTarget->insert(node->itemIndex, resultTarget->m_count);
          node = nullptr;
        } else {
          node = node->eqKid;
          pattern++;
        }
        continue;
      }
      if (!resume && node->loKid != nullptr) {
        if (!pushStep(node, pattern, true)) return truncateSteps(base);
        node = node->loKid;
        continue;
      }
      resume = false;
      if (split != 0) {
        if (node->eqKid != nullptr) {
          if (node->hiKid != nullptr && !pushStep(node->hiKid, pattern, false)) {
            return truncateSteps(base);
          }
          node = node->eqKid;
          if (c == '?') pattern++;
          continue;
        }
      } else if (c == '*') {
        resultTarget->insert(node->itemIndex, resultTarget->m_count);
      }
      node = node->hiKid;
    }
    if (walkSteps.m_count == base) return;
    const WalkStep& step = walkSteps.m_elements[walkSteps.m_count - 1];
    node = step.node;
    pattern = step.pattern;
    resume = step.resume;
    walkSteps.m_count--;
  }
}

template <typename T>
bool TernarySearchTree<T>::pushStep(TstNode* node, const unsigned char* pattern, bool resume) {
  const unsigned int before = walkSteps.m_count;
  WalkStep step = {node, pattern, resume};
  walkSteps.insert(step, walkSteps.m_count);
  return walkSteps.m_count != before;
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
  source.sort();
  items.resize(static_cast<unsigned int>(n));
  buildBalancedTreeRecursive(source, 0, n - 1);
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

template <typename T>
void TernarySearchTree<T>::clear() {
  deleteNodes(root);
  for (unsigned int i = 0; i < items.m_count; i++) delete items.m_elements[i];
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
      delete node;
      node = next;
    }
  }
}

template class TernarySearchTree<int>;
