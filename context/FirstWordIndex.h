// SPDX-License-Identifier: Apache-2.0
// FirstWordIndex: the first words of the learned pairs, each once, kept
// beside the pair tree so that a search without a previous word reads one
// entry per word instead of every pair. Each first word carries a word-pair
// value that sums up its pairs: the latest recency stamp among them and the
// highest frequency among them. A word with one pair carries that pair's
// value; a word with several scores at least as well as the best of them
// as long as none is stamped after the search's current stamp. A word whose
// latest stamp is after it scores like a pair of that stamp (zero or less,
// so not offered), even when an older pair of it would have been offered.
//
// The index is a function of the pairs alone: built after a load, kept up
// to date by learning, it holds the same words and values whichever way the
// pairs came in.
#ifndef KESTARINCONIME_CONTEXT_FIRSTWORDINDEX_H
#define KESTARINCONIME_CONTEXT_FIRSTWORDINDEX_H

#include <stdint.h>

#include "containers/TernarySearchTree.h"
#include "containers/TstItem.h"
#include "containers/Vector.h"
#include "containers/myString.h"

namespace kestarinconime {

class FirstWordIndex {
 public:
  FirstWordIndex();
  ~FirstWordIndex();
  FirstWordIndex(const FirstWordIndex&) = delete;
  FirstWordIndex& operator=(const FirstWordIndex&) = delete;

  // Rebuilds the index from the items just given to pairs.buildBalancedTree
  // (sorted by key, so the pairs of one first word stand together); a key
  // that stands there twice is read from the tree, which kept one value for
  // it. Returns false, with the index empty and "FirstWordIndex::rebuild
  // Failed allocating the words" logged, when the words cannot be listed.
  bool rebuild(Vector<TstItem<int>>& sorted, TernarySearchTree<int>& pairs);
  // The same from the arrays just given to
  // pairs.buildBalancedTree(keys, starts, values, n, order), read in order.
  bool rebuild(const char* keys, const size_t* starts, const int* values, const unsigned* order,
               unsigned n, TernarySearchTree<int>& pairs);

  // Takes in the pair (first, second) just learned: its value is now value,
  // its old value was oldValue (hadValue false for a new pair). pairs is
  // the pair tree, already holding the new value; it is read when the
  // latest stamp of the word may have gone down. Returns false when the word
  // could not be added (the tree has logged the failure); the index then
  // lacks the word until the next rebuild.
  bool learned(const myString& first, int value, bool hadValue, int oldValue,
               TernarySearchTree<int>& pairs);

  // The first words with their values, for searching. Every node's mark
  // holds the word-pair value that sums up the words of its subtree (its
  // sides included): the latest stamp and the highest frequency there, so
  // that a search can leave out a subtree whose words cannot rank.
  TernarySearchTree<int>& words() { return m_index; }

  // The mark of a subtree without words.
  static uint32_t emptyMark();
  // Whether the marks are up to date (false after a work list for them
  // could not be allocated, until the next rebuild).
  bool marksUsable() const { return m_marksValid; }

 private:
  // rebuild over sorted.count() keys read as sorted.key(i), sorted.length(i)
  // and sorted.value(i) in sorted order.
  template <typename Sorted>
  bool rebuildFrom(const Sorted& sorted, TernarySearchTree<int>& pairs);
  // Sets the mark of every node from the words below it.
  void markAll();
  // Sets the marks along the path to key again, from its end up.
  void markPath(const unsigned char* key);
  // The mark of node from its own item and its children's marks.
  uint32_t markOf(const TstNode* node);

  // The value of the word's pairs in pairs, read from all of them; false
  // when the word has no pair or the walk cannot be made.
  bool summarise(const myString& first, TernarySearchTree<int>& pairs, int* value);

  TernarySearchTree<int> m_index;  // the first words with their values
  myString m_pattern;              // the walk's pattern, its block kept between calls
  Vector<int> m_matches;           // the walk's matches, its block kept between calls
  Vector<TstNode*> m_path;         // the nodes from the root to a key, for markPath
  bool m_marksValid;               // marksUsable()
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_CONTEXT_FIRSTWORDINDEX_H
