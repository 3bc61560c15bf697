// SPDX-License-Identifier: Apache-2.0
// TernarySearchTree<T>: the index of the context dictionary's word-pair keys.
// Every key is a zero-terminated byte string stored one byte per node; every
// key owns one TstItem that carries its text and value. The items live in a
// vector in the order their keys were first added, and a key's terminating
// node stores its item's position there (the item index), which is what the
// searches return. The one instance used is TernarySearchTree<int>.
//
// The tree keeps the output vector of a running match in resultTarget, so one
// tree serves one search at a time.
#ifndef KESTARINCONIME_CONTAINERS_TERNARYSEARCHTREE_H
#define KESTARINCONIME_CONTAINERS_TERNARYSEARCHTREE_H

#include <stddef.h>
#include <string.h>

#include "containers/TstItem.h"
#include "containers/TstNode.h"
#include "containers/Vector.h"
#include "containers/myString.h"

template <typename T>
class TernarySearchTree {
 public:
  // An empty tree.
  TernarySearchTree();
  // clear(), then the item vector's storage is released.
  ~TernarySearchTree();
  TernarySearchTree(const TernarySearchTree&) = delete;
  TernarySearchTree& operator=(const TernarySearchTree&) = delete;

  // Inserts the key's bytes if absent and returns its terminating node; null
  // for a null or empty key (then nothing changes). Sets lastFoundIndex to
  // the node's item index when the key existed, to -1 when it was created.
  // A new key counts in itemCount at once; its node holds item index -1
  // until add(key, value) gives it an item.
  TstNode* add(const unsigned char* key);
  // Inserts or updates the key's item with value. A key added again keeps its
  // first item and index and only takes the new value. Returns the
  // terminating node, or null for a null or empty key and when the item
  // cannot be made or listed ("TernarySearchTree::add1 Failed allocating
  // item, tree item count was %d"); the key then stays with index -1 and
  // itemCount still equals the number of items.
  TstNode* add(const unsigned char* key, const T& value);
  // Exact lookup without change: the key's item index (possibly -1), or -1.
  int search(const unsigned char* key);
  // The nodes that the lookup of key passes, from the root on, into path
  // (emptied first), its terminating node last when the key is there. The
  // subtree of each of them holds the key. False when path could not grow
  // (it then holds the nodes up to there).
  bool pathTo(const unsigned char* key, Vector<TstNode*>& path);
  // Appends to *resultTarget the item indices of every key in node's subtree
  // that matches pattern ("?" one byte, "*" any rest), in ascending key
  // order. resultTarget must have been set; nothing happens when it is null.
  // The call stack it uses does not depend on the tree or the keys; the
  // sides still to visit wait on a work list that the tree keeps, so after
  // the first searches of a given shape no memory is allocated (beyond
  // growing *resultTarget). When the work list cannot grow the search stops
  // with the matches found so far.
  void partialMatchSearch(TstNode* node, const unsigned char* pattern);
  // The walk of partialMatchSearch with the matches handed to visitor
  // instead: visitor.match(itemIndex) for each match in ascending key
  // order, and visitor.skip(subtreeRoot), asked before each subtree that
  // the walk enters below a wildcard, may leave that subtree (the node, its
  // sides and everything below them) out. Stack use and the work list are
  // as in partialMatchSearch; a work list that cannot grow ends the walk.
  template <typename Visitor>
  void visitMatches(TstNode* node, const unsigned char* pattern, Visitor& visitor) {
    if (pattern == nullptr) return;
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
            visitor.match(node->itemIndex);
            node = nullptr;
          } else {
            node = node->eqKid;
            pattern++;
          }
          continue;
        }
        if (!resume) {
          if (visitor.skip(node)) {
            node = nullptr;
            continue;
          }
          if (node->loKid != nullptr) {
            if (!pushStep(node, pattern, true)) return truncateSteps(base);
            node = node->loKid;
            continue;
          }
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
          visitor.match(node->itemIndex);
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

  // Item indices of every key beginning with pattern ("?" any one byte), in
  // ascending key order.
  Vector<int> matchPattern(const unsigned char* pattern);
  // matchPattern of the first count patterns, concatenated in pattern order;
  // a key matched twice is listed twice. count is cut to the vector's size.
  Vector<int> matchPatternVector(Vector<myString*>& patterns, int count);
  // Replaces the content by copies of items, inserted median first so that
  // the tree is balanced; sorts items in place (strcmp order of the keys,
  // equal keys in the order they had). An empty vector leaves the tree as
  // it is. The nodes and items the build needs are taken in one block each,
  // which clear releases whole.
  void buildBalancedTree(Vector<TstItem<T>>& items);
  // The same tree as buildBalancedTree of n items whose key i is the
  // zero-terminated text at keys + starts[i] and whose value is values[i];
  // the keys lie one after another without overlap. The arrays are sorted
  // in place as buildBalancedTree sorts items (the keys rewritten in that
  // order) when memory allows, and are not kept; either way the i-th key in
  // sorted order is then at keys + starts[order[i]] with values[order[i]]
  // (order, n slots, is filled here). n 0 leaves the tree as it is.
  void buildBalancedTree(char* keys, size_t* starts, T* values, unsigned int n,
                         unsigned int* order);
  // The sorted input of a build as the build reads it, and as a caller
  // reads it again after the build (FirstWordIndex::rebuild): count() keys
  // in sorted order, key i zero-terminated at key(i), length(i) bytes long,
  // with value(i).
  //
  // SortedItems: the items buildBalancedTree(items) sorted, their keys also
  // copied in order into one block (keys + starts[i]) when the build could
  // have one; with keys null the items' own keys are read.
  struct SortedItems {
    const Vector<TstItem<T>>& items;
    const char* keys;
    const size_t* starts;
    unsigned int count() const { return items.m_count; }
    const char* key(unsigned int i) const {
      return keys != nullptr ? keys + starts[i] : items.m_elements[i].key.c_str();
    }
    unsigned int length(unsigned int i) const { return items.m_elements[i].key.length(); }
    const T& value(unsigned int i) const { return items.m_elements[i].value; }
  };
  // SortedArrays: the arrays of buildBalancedTree(keys, starts, values, n,
  // order), read through their sorted order.
  struct SortedArrays {
    const char* keys;
    const size_t* starts;
    const T* values;
    const unsigned int* order;
    unsigned int n;
    unsigned int count() const { return n; }
    const char* key(unsigned int i) const { return keys + starts[order[i]]; }
    unsigned int length(unsigned int i) const { return static_cast<unsigned int>(strlen(key(i))); }
    const T& value(unsigned int i) const { return values[order[i]]; }
  };

  // Adds the sorted items at positions lo..hi, each range's median first.
  void buildBalancedTreeRecursive(Vector<TstItem<T>>& items, int lo, int hi);
  // Releases all nodes and items; the tree is empty again.
  void clear();
  // Releases node and its whole subtree.
  void deleteNodes(TstNode* node);

  Vector<TstItem<T>*> items;  // owned; element i is the item with index i
  Vector<int>* resultTarget;  // output of partialMatchSearch; not owned
  TstNode* root;              // null for an empty tree
  int itemCount;              // distinct keys; equals items.m_count after every add(key, value)
  int lastFoundIndex;         // index found by the latest add of an existing key

 private:
  // The lookup walk of key: visit(node) for each node passed, the walk
  // stopping when it returns false. Returns the key's terminating node, or
  // null when the key is not there (or the walk was stopped).
  template <typename Visit>
  TstNode* walkKey(const unsigned char* key, Visit visit) {
    if (key == nullptr) return nullptr;
    TstNode* node = root;
    while (node != nullptr) {
      if (!visit(node)) return nullptr;
      const unsigned char c = *key;
      if (c < node->splitChar) {
        node = node->loKid;
      } else if (c > node->splitChar) {
        node = node->hiKid;
      } else if (c == 0) {
        return node;
      } else {
        node = node->eqKid;
        key++;
      }
    }
    return nullptr;
  }

  // One side of the walk of partialMatchSearch still to visit: node with
  // the pattern position it is matched against; resume is set when node's
  // smaller side is done and its middle, end and greater side remain.
  struct WalkStep {
    TstNode* node;
    const unsigned char* pattern;
    bool resume;
  };

  // Appends a step to walkSteps; false when the list could not grow.
  bool pushStep(TstNode* node, const unsigned char* pattern, bool resume);
  // Appends itemIndex to *resultTarget (Vector::insert when it is full).
  void appendMatch(int itemIndex);
  // The visitor of partialMatchSearch: every match goes to resultTarget.
  struct AppendMatches {
    TernarySearchTree* tree;
    bool skip(const TstNode*) const { return false; }
    void match(int itemIndex) { tree->appendMatch(itemIndex); }
  };
  // Drops the steps above count (used when a walk is abandoned).
  void truncateSteps(unsigned int count);

  // A node for byte c: the next one of the build's block while it lasts,
  // else one of its own (counted in looseNodes); null when none can be made.
  TstNode* newNode(unsigned char c);
  // Releases a node of newNode: one of its own is deleted, one of the block
  // stays until the block goes.
  void releaseNode(TstNode* node);
  // Releases an item that was made but not listed: one of its own is
  // deleted, one of the block loses its key copy.
  void releaseItem(TstItem<T>* item);
  // Sorts the build's items in strcmp order of their keys, equal keys in
  // their order in the vector.
  void sortItems(Vector<TstItem<T>>& source);
  // Writes to order the positions 0..n-1 of the keys at keys + starts[i] in
  // the order of sortItems.
  static void sortPositions(const char* keys, const size_t* starts, unsigned int n,
                            unsigned int* order);
  // The builds below read their sorted input through sorted.count(),
  // sorted.key(i) (zero-terminated) and sorted.value(i), i in sorted order.
  //
  // Builds the tree of median-first insertion of the sorted items directly
  // into the blocks; false, with the tree empty, when it cannot.
  template <typename Sorted>
  bool buildFromSorted(const Sorted& sorted);
  // Undoes a buildFromSorted that failed midway: the block's items lose
  // their keys, its nodes are free again, the tree is empty.
  void abandonBuild();
  // Makes the node and item blocks of a build from the sorted items: exactly
  // the nodes and items that their distinct keys need.
  template <typename Sorted>
  void reserveBlocks(const Sorted& sorted);
  // Adds the sorted items at positions lo..hi with add, each range's median
  // first: the build when the blocks cannot be had.
  template <typename Sorted>
  void insertMedianFirst(const Sorted& sorted, int lo, int hi);

  Vector<WalkStep> walkSteps;  // the work list of partialMatchSearch
  TstNode* nodeBlock;          // nodes of the last balanced build, or null
  size_t nodeBlockSize;
  size_t nodeBlockUsed;
  TstItem<T>* itemBlock;  // items of the last balanced build, or null
  unsigned int itemBlockSize;
  unsigned int itemBlockUsed;
  size_t looseNodes;  // nodes allocated one by one and not yet released
  // During a balanced build: the sorted keys one after another, and where
  // each starts; null when that block could not be made (the build then
  // reads the items' keys).
  char* buildKeys;
  size_t* buildKeyStarts;
  // Frees buildKeys and buildKeyStarts.
  void releaseBuildKeys();

  // A fresh detached chain of nodes for the bytes of key up to and including
  // its terminating 0, linked through eqKid; *end receives the terminating
  // node. Null when a node cannot be allocated; nothing is left behind then.
  TstNode* makeChain(const unsigned char* key, TstNode** end);
};

#endif  // KESTARINCONIME_CONTAINERS_TERNARYSEARCHTREE_H
