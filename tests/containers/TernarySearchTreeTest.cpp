// SPDX-License-Identifier: Apache-2.0
// Tests of TernarySearchTree<int>: node shapes of insertion, update of a key
// added again, exact lookup, the wildcard and prefix matchers against a
// plain reference, the balanced build and clearing, and a million keys in
// sorted and reverse-sorted order.
#include "containers/TernarySearchTree.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace {

using Tree = TernarySearchTree<int>;

const unsigned char* u(const char* text) { return reinterpret_cast<const unsigned char*>(text); }
const unsigned char* u(const std::string& text) { return u(text.c_str()); }

// Number of nodes under node, counted without recursion.
size_t countNodes(TstNode* node) {
  std::vector<TstNode*> pending;
  if (node != nullptr) pending.push_back(node);
  size_t count = 0;
  while (!pending.empty()) {
    TstNode* n = pending.back();
    pending.pop_back();
    count++;
    if (n->loKid != nullptr) pending.push_back(n->loKid);
    if (n->hiKid != nullptr) pending.push_back(n->hiKid);
    if (n->splitChar != 0 && n->eqKid != nullptr) pending.push_back(n->eqKid);
  }
  return count;
}

// The keys of a list of item indices, in the order given.
std::vector<std::string> keysOf(Tree& tree, const Vector<int>& found) {
  std::vector<std::string> keys;
  for (unsigned int i = 0; i < found.m_count; i++) {
    int index = found.m_elements[i];
    keys.push_back(index < 0 ? "(none)" : tree.items.m_elements[index]->key.c_str());
  }
  return keys;
}

// partialMatchSearch from the root with pattern as given (no "*" appended).
std::vector<std::string> partialKeys(Tree& tree, const char* pattern) {
  Vector<int> found;
  tree.resultTarget = &found;
  tree.partialMatchSearch(tree.root, u(pattern));
  tree.resultTarget = nullptr;
  return keysOf(tree, found);
}

// What the matcher should find: keys of which pattern describes a prefix
// ("?" one byte, "*" anything from there on), in ascending byte order.
bool referenceMatch(const std::string& key, const std::string& pattern, bool prefix) {
  size_t i = 0;
  for (; i < pattern.size(); i++) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= key.size()) return false;
    if (p != '?' && p != key[i]) return false;
  }
  return prefix || i == key.size();
}

TEST(TernarySearchTreeAdd, KeyAddedTwiceKeepsItemTakesValue) {
  Tree tree;
  EXPECT_EQ(tree.lastFoundIndex, -1);
  TstNode* first = tree.add(u("abc"), 5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tree.lastFoundIndex, -1);
  TstNode* second = tree.add(u("abc"), 7);
  EXPECT_EQ(second, first);
  EXPECT_EQ(tree.lastFoundIndex, 0);
  EXPECT_EQ(tree.itemCount, 1);
  ASSERT_EQ(tree.items.m_count, 1u);
  EXPECT_EQ(tree.items.m_elements[0]->value, 7);
  EXPECT_STREQ(tree.items.m_elements[0]->key.c_str(), "abc");
  EXPECT_EQ(first->splitChar, 0);
  EXPECT_EQ(first->itemIndex, 0);
}

TEST(TernarySearchTreeAdd, NodesShareThePrefix) {
  struct Case {
    const char* existing;
    const char* added;
    size_t newNodes;
  };
  const Case cases[] = {
      {"abc", "ab", 1},     // a terminating node as loKid of 'c'
      {"abc", "abcd", 2},   // 'd' as hiKid of the terminating node, and its end
      {"abc", "abc", 0},    {"abc", "b", 2},  {"abc", "abx", 2},
      {"abc", "\xC7", 2},   {"", "abc", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.existing) + " + " + c.added);
    Tree tree;
    if (c.existing[0] != 0) tree.add(u(c.existing), 1);
    size_t before = countNodes(tree.root);
    tree.add(u(c.added), 2);
    EXPECT_EQ(countNodes(tree.root) - before, c.newNodes);
  }
  Tree shape;
  shape.add(u("abc"), 0);
  TstNode* ab = shape.add(u("ab"), 1);
  TstNode* nodeC = shape.root->eqKid->eqKid;
  ASSERT_EQ(nodeC->splitChar, 'c');
  EXPECT_EQ(nodeC->loKid, ab);
  TstNode* abcEnd = nodeC->eqKid;
  TstNode* abcd = shape.add(u("abcd"), 2);
  ASSERT_NE(abcEnd->hiKid, nullptr);
  EXPECT_EQ(abcEnd->hiKid->splitChar, 'd');
  EXPECT_EQ(abcEnd->hiKid->eqKid, abcd);
  EXPECT_EQ(shape.search(u("abc")), 0);
  EXPECT_EQ(shape.search(u("ab")), 1);
  EXPECT_EQ(shape.search(u("abcd")), 2);
}

TEST(TernarySearchTreeAdd, NullOrEmptyKeyChangesNothing) {
  Tree tree;
  tree.add(u("abc"), 1);
  tree.add(u("abc"), 2);
  ASSERT_EQ(tree.lastFoundIndex, 0);
  EXPECT_EQ(tree.add(u("")), nullptr);
  EXPECT_EQ(tree.add(nullptr), nullptr);
  EXPECT_EQ(tree.add(u(""), 9), nullptr);
  EXPECT_EQ(tree.add(nullptr, 9), nullptr);
  EXPECT_EQ(tree.itemCount, 1);
  EXPECT_EQ(tree.lastFoundIndex, 0);
  EXPECT_EQ(countNodes(tree.root), 4u);
}

TEST(TernarySearchTreeAdd, KeyWithoutValueHasNoItem) {
  Tree tree;
  tree.add(u("x"), 3);
  TstNode* bare = tree.add(u("abc"));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->itemIndex, -1) << "no item yet: never item 0's index";
  EXPECT_EQ(tree.search(u("abc")), -1);
  // Giving it a value afterwards gives it its own item.
  tree.add(u("abc"), 4);
  EXPECT_EQ(tree.search(u("abc")), 1);
  EXPECT_EQ(tree.items.m_elements[1]->value, 4);
  EXPECT_EQ(tree.itemCount, 2);
}

TEST(TernarySearchTreeSearch, ExactLookup) {
  Tree tree;
  const char* keys[] = {"ab", "abc", "abd", "b", "\xC7\xE1", "a*", "a?"};
  for (int i = 0; i < 7; i++) tree.add(u(keys[i]), i * 10);
  for (int i = 0; i < 7; i++) EXPECT_EQ(tree.search(u(keys[i])), i) << keys[i];
  const char* absent[] = {"a", "abcd", "c", "", "\xC7", "b\xC7", "a*x"};
  for (const char* key : absent) EXPECT_EQ(tree.search(u(key)), -1) << key;
  EXPECT_EQ(tree.search(nullptr), -1);
  int lastFound = tree.lastFoundIndex;
  tree.search(u("ab"));
  EXPECT_EQ(tree.lastFoundIndex, lastFound) << "search changes nothing";
  Tree empty;
  EXPECT_EQ(empty.search(u("ab")), -1);
}

TEST(TernarySearchTreeMatch, PrefixAndWildcards) {
  Tree tree;
  const char* keys[] = {"ab", "abc", "abd", "b"};
  for (int i = 0; i < 4; i++) tree.add(u(keys[i]), i);
  struct Case {
    const char* pattern;
    bool prefix;  // matchPattern, else partialMatchSearch as given
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"ab", true, {"ab", "abc", "abd"}},
      {"a?c", true, {"abc"}},
      {"a", true, {"ab", "abc", "abd"}},
      {"", true, {"ab", "abc", "abd", "b"}},
      {"?", true, {"ab", "abc", "abd", "b"}},
      {"??", true, {"ab", "abc", "abd"}},
      {"c", true, {}},
      {"ab", false, {"ab"}},
      {"?", false, {"b"}},
      {"a*c", false, {"ab", "abc", "abd"}},
      {"*", false, {"ab", "abc", "abd", "b"}},
      {"ab?", false, {"abc", "abd"}},
      {"???", false, {"abc", "abd"}},
      {"abcd", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + (c.prefix ? " (prefix)" : ""));
    if (c.prefix) {
      Vector<int> found = tree.matchPattern(u(c.pattern));
      EXPECT_EQ(keysOf(tree, found), c.keys);
    } else {
      EXPECT_EQ(partialKeys(tree, c.pattern), c.keys);
    }
  }
  EXPECT_EQ(tree.resultTarget, nullptr) << "no pointer to a returned vector is kept";
}

TEST(TernarySearchTreeMatch, WildcardBytesInKeysAndUnmatchedIndex) {
  Tree tree;
  tree.add(u("a*"), 0);
  tree.add(u("a?"), 1);
  tree.add(u("ab"), 2);
  tree.add(u("a"));  // a key without an item: its -1 is listed like any index
  // '*' (0x2A) < '?' (0x3F) < 'b': wildcards match the wildcard bytes too.
  EXPECT_EQ(partialKeys(tree, "a?"), (std::vector<std::string>{"a*", "a?", "ab"}));
  EXPECT_EQ(partialKeys(tree, "a*"), (std::vector<std::string>{"(none)", "a*", "a?", "ab"}));
  Vector<int> found = tree.matchPattern(u("a"));
  ASSERT_EQ(found.m_count, 4u);
  EXPECT_EQ(found.m_elements[0], -1);
}

TEST(TernarySearchTreeMatch, AgreesWithReferenceOnRandomKeys) {
  std::mt19937 random(1234);
  const char alphabet[] = {'a', 'b', 'c', ';', '\xC7', '\xE1', '?'};
  std::set<std::string> unique;
  while (unique.size() < 600) {
    std::string key;
    int length = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; i++) key += alphabet[random() % sizeof alphabet];
    unique.insert(key);
  }
  std::vector<std::string> keys(unique.begin(), unique.end());
  std::shuffle(keys.begin(), keys.end(), random);
  Tree tree;
  for (size_t i = 0; i < keys.size(); i++) tree.add(u(keys[i]), static_cast<int>(i));
  // unsigned byte order, as strcmp orders keys
  std::vector<std::string> sorted(keys);
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return strcmp(a.c_str(), b.c_str()) < 0;
  });
  const char patternBytes[] = {'a', 'b', ';', '\xC7', '?', '?', '*'};
  for (int trial = 0; trial < 400; trial++) {
    std::string pattern;
    int length = static_cast<int>(random() % 5);
    for (int i = 0; i < length; i++) pattern += patternBytes[random() % sizeof patternBytes];
    bool prefix = trial % 2 == 0;
    std::vector<std::string> expected;
    for (const std::string& key : sorted) {
      if (referenceMatch(key, pattern, prefix)) expected.push_back(key);
    }
    SCOPED_TRACE(pattern + (prefix ? " (prefix)" : ""));
    if (prefix) {
      Vector<int> found = tree.matchPattern(u(pattern));
      ASSERT_EQ(keysOf(tree, found), expected);
    } else {
      ASSERT_EQ(partialKeys(tree, pattern.c_str()), expected);
    }
  }
}

TEST(TernarySearchTreeMatch, PatternVectorConcatenatesInPatternOrder) {
  Tree tree;
  const char* keys[] = {"ab", "abc", "b", "ac"};
  for (int i = 0; i < 4; i++) tree.add(u(keys[i]), i);
  Vector<myString*> patterns;
  patterns.insert(new myString("ab"), patterns.m_count);
  patterns.insert(new myString("a"), patterns.m_count);
  patterns.insert(new myString("zz"), patterns.m_count);
  patterns.insert(new myString("b"), patterns.m_count);
  kestarin_test::LogCapture capture;
  struct Case {
    int count;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {2, {"ab", "abc", "ab", "abc", "ac"}},
      {4, {"ab", "abc", "ab", "abc", "ac", "b"}},
      {9, {"ab", "abc", "ab", "abc", "ac", "b"}},  // cut to the four patterns
      {0, {}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Vector<int> found = tree.matchPatternVector(patterns, c.count);
    EXPECT_EQ(keysOf(tree, found), c.keys);
  }
  EXPECT_TRUE(capture.messages().empty()) << "an empty match is skipped, not read";
  for (unsigned int i = 0; i < patterns.m_count; i++) delete patterns.m_elements[i];
}

TEST(TernarySearchTreeBuild, MedianFirstIndices) {
  Tree tree;
  Vector<TstItem<int>> source;
  const char* keys[] = {"d", "b", "a", "c", "e"};
  for (int i = 0; i < 5; i++) source.insert(TstItem<int>(keys[i], i + 100), source.m_count);
  tree.add(u("old"), 1);
  tree.buildBalancedTree(source);
  EXPECT_EQ(tree.search(u("old")), -1);
  const std::pair<const char*, int> expected[] = {{"c", 0}, {"b", 1}, {"a", 2}, {"e", 3}, {"d", 4}};
  for (const auto& e : expected) EXPECT_EQ(tree.search(u(e.first)), e.second) << e.first;
  EXPECT_EQ(tree.itemCount, 5);
  EXPECT_EQ(tree.items.m_capacity, 5u) << "sized once, appended without growth";
  EXPECT_EQ(tree.items.m_elements[0]->value, 103);  // 'c' was source item 3
  // The argument is sorted in place.
  for (unsigned int i = 0; i < 5; i++) EXPECT_EQ(source.m_elements[i].key.c_str()[0], "abcde"[i]);
  // The root is the median; its low and high sides are the medians of the
  // halves.
  EXPECT_EQ(tree.root->splitChar, 'c');
  EXPECT_EQ(tree.root->loKid->splitChar, 'b');
  EXPECT_EQ(tree.root->hiKid->splitChar, 'e');

  Vector<TstItem<int>> four;
  for (int i = 0; i < 4; i++) four.insert(TstItem<int>(keys[i], i), four.m_count);  // d b a c
  tree.buildBalancedTree(four);
  // sorted a b c d enter as positions 2, 1, 0, 3
  EXPECT_EQ(tree.search(u("c")), 0);
  EXPECT_EQ(tree.search(u("b")), 1);
  EXPECT_EQ(tree.search(u("a")), 2);
  EXPECT_EQ(tree.search(u("d")), 3);
}

TEST(TernarySearchTreeBuild, EmptyVectorKeepsTreeAndDuplicatesMerge) {
  Tree tree;
  tree.add(u("keep"), 1);
  Vector<TstItem<int>> none;
  kestarin_test::LogCapture capture;
  tree.buildBalancedTree(none);
  EXPECT_EQ(tree.search(u("keep")), 0);
  EXPECT_EQ(tree.itemCount, 1);
  EXPECT_TRUE(capture.messages().empty());

  Vector<TstItem<int>> dup;
  dup.insert(TstItem<int>("x", 1), 0);
  dup.insert(TstItem<int>("x", 2), 1);
  dup.insert(TstItem<int>("y", 3), 2);
  tree.buildBalancedTree(dup);
  EXPECT_EQ(tree.itemCount, 2);
  int x = tree.search(u("x"));
  ASSERT_GE(x, 0);
  int v = tree.items.m_elements[x]->value;
  EXPECT_TRUE(v == 1 || v == 2);  // qsort is not stable: either of the equal items may come last
}

TEST(TernarySearchTreeBuild, ShortChainsAfterABalancedBuild) {
  // Single-byte keys of every value: the loKid/hiKid tree at the root
  // position is balanced, so no lookup passes more than 8 of its nodes.
  Vector<TstItem<int>> source;
  for (int b = 1; b < 256; b++) {
    char key[2] = {static_cast<char>(b), 0};
    source.insert(TstItem<int>(key, b), source.m_count);
  }
  Tree tree;
  tree.buildBalancedTree(source);
  int deepest = 0;
  for (int b = 1; b < 256; b++) {
    int depth = 0;
    TstNode* node = tree.root;
    while (node != nullptr && node->splitChar != b) {
      node = b < node->splitChar ? node->loKid : node->hiKid;
      depth++;
    }
    ASSERT_NE(node, nullptr);
    deepest = std::max(deepest, depth);
  }
  EXPECT_LE(deepest, 8);
}

// Whether two trees have the same nodes in the same places with the same
// item indices, and the same items; walked without recursion.
bool sameTree(Tree& a, Tree& b) {
  std::vector<std::pair<TstNode*, TstNode*>> pending = {{a.root, b.root}};
  while (!pending.empty()) {
    TstNode* x = pending.back().first;
    TstNode* y = pending.back().second;
    pending.pop_back();
    if ((x == nullptr) != (y == nullptr)) return false;
    if (x == nullptr) continue;
    if (x->splitChar != y->splitChar) return false;
    if (x->splitChar == 0 ? x->itemIndex != y->itemIndex : false) return false;
    pending.push_back({x->loKid, y->loKid});
    pending.push_back({x->hiKid, y->hiKid});
    if (x->splitChar != 0) pending.push_back({x->eqKid, y->eqKid});
  }
  if (a.items.m_count != b.items.m_count || a.itemCount != b.itemCount) return false;
  for (unsigned int i = 0; i < a.items.m_count; i++) {
    if (!(a.items.m_elements[i]->key == b.items.m_elements[i]->key) ||
        a.items.m_elements[i]->value != b.items.m_elements[i]->value) {
      return false;
    }
  }
  return true;
}

// The balanced build is the median-first insertion of the items sorted by
// strcmp, equal keys in their order: the same tree as adding them one by one
// in that order, with duplicates, shared prefixes, bytes above 0x7F, keys of
// more than eight bytes that differ late, and an empty key among them. Keys
// added after the build, and a clear, work on such a tree as on any other.
TEST(TernarySearchTreeBuild, SameTreeAsMedianFirstInsertion) {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, int>> keys;
  const char alphabet[] = {'a', 'b', ';', '\xC7', '\xE1', 'z'};
  for (int i = 0; i < 3000; i++) {
    std::string key(1 + random() % 12, 'a');
    for (char& c : key) c = alphabet[random() % sizeof alphabet];
    keys.push_back({key, i});
    if (i % 50 == 0) keys.push_back({key, i + 100000});  // the same key again
  }
  keys.push_back({"abcdefghij1", 1});
  keys.push_back({"abcdefghij0", 2});
  keys.push_back({"", 3});
  Vector<TstItem<int>> source;
  for (const auto& k : keys) source.insert(TstItem<int>(k.first.c_str(), k.second), source.m_count);

  // The order the build must use: strcmp on unsigned bytes, stable.
  std::vector<std::pair<std::string, int>> sorted = keys;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) {
    return strcmp(x.first.c_str(), y.first.c_str()) < 0;
  });
  Tree reference;
  std::vector<std::pair<int, int>> ranges = {{0, (int)sorted.size() - 1}};
  while (!ranges.empty()) {  // lower half first, as the build does
    int lo = ranges.back().first;
    int hi = ranges.back().second;
    ranges.pop_back();
    if (lo > hi) continue;
    int mid = lo + (hi + 1 - lo) / 2;
    reference.add(u(sorted[mid].first), sorted[mid].second);
    ranges.push_back({mid + 1, hi});
    ranges.push_back({lo, mid - 1});
  }

  Tree tree;
  tree.add(u("replaced"), 1);
  tree.buildBalancedTree(source);
  EXPECT_TRUE(sameTree(tree, reference));
  for (unsigned int i = 0; i < source.m_count; i++) {
    ASSERT_EQ(source.m_elements[i].key.c_str(), sorted[i].first) << i;
    ASSERT_EQ(source.m_elements[i].value, sorted[i].second) << i;
  }

  for (int i = 0; i < 200; i++) {
    std::string key = "new" + std::to_string(i);
    tree.add(u(key), i);
    reference.add(u(key), i);
  }
  tree.add(u(keys[5].first), 77);  // an item of the build takes a new value
  reference.add(u(keys[5].first), 77);
  EXPECT_TRUE(sameTree(tree, reference));
  EXPECT_EQ(keysOf(tree, tree.matchPattern(u("ne"))),
            keysOf(reference, reference.matchPattern(u("ne"))));
  tree.clear();
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.search(u(keys[0].first)), -1);
  tree.buildBalancedTree(source);  // built again from the sorted vector
  EXPECT_EQ(tree.itemCount, reference.itemCount - 200);
  // LeakSanitizer checks that the blocks and the nodes of their own all go.

  // The same keys and values as arrays give the same tree, and are sorted in
  // place: keys rewritten one after another in sorted order.
  std::string block;
  std::vector<size_t> starts;
  std::vector<int> values;
  for (const auto& k : keys) {
    starts.push_back(block.size());
    block += k.first;
    block += '\0';
    values.push_back(k.second);
  }
  std::vector<unsigned int> order(keys.size());
  Tree fromArrays;
  fromArrays.add(u("replaced"), 1);
  fromArrays.buildBalancedTree(&block[0], starts.data(), values.data(), (unsigned)keys.size(),
                               order.data());
  Tree built;
  built.buildBalancedTree(source);
  EXPECT_TRUE(sameTree(fromArrays, built));
  size_t at = 0;
  for (size_t i = 0; i < sorted.size(); i++) {
    ASSERT_EQ(order[i], i);
    ASSERT_EQ(starts[i], at) << i;
    ASSERT_EQ(std::string(block.c_str() + starts[i]), sorted[i].first) << i;
    ASSERT_EQ(values[i], sorted[i].second) << i;
    at += sorted[i].first.size() + 1;
  }
}

TEST(TernarySearchTreeClear, EmptiesEverything) {
  Tree tree;
  tree.add(u("ab"), 1);
  tree.add(u("abc"), 2);
  tree.add(u("ab"), 3);
  Vector<int> target;
  tree.resultTarget = &target;
  tree.clear();
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.itemCount, 0);
  EXPECT_EQ(tree.lastFoundIndex, -1);
  EXPECT_EQ(tree.items.m_count, 0u);
  EXPECT_EQ(tree.items.m_capacity, 0u);
  EXPECT_EQ(tree.resultTarget, &target) << "clear leaves resultTarget alone";
  EXPECT_EQ(tree.search(u("ab")), -1);
  EXPECT_EQ(tree.search(u("abc")), -1);
  EXPECT_EQ(tree.matchPattern(u("")).m_count, 0u);
  tree.clear();
  tree.add(u("ab"), 4);
  EXPECT_EQ(tree.search(u("ab")), 0);
}

// Fixed-width keys of three base-100 digits (bytes '!' + digit), so that
// every byte position has a loKid/hiKid chain of 100 nodes.
std::string scaleKey(int n) {
  std::string key(3, ' ');
  for (int i = 2; i >= 0; i--) {
    key[i] = static_cast<char>('!' + n % 100);
    n /= 100;
  }
  return key;
}

TEST(TernarySearchTreeScale, MillionSortedKeysAddMatchAndClear) {
  const int kKeys = 1000000;
  Tree tree;
  for (int i = 0; i < kKeys; i++) ASSERT_NE(tree.add(u(scaleKey(i)), i), nullptr);
  EXPECT_EQ(tree.itemCount, kKeys);
  EXPECT_EQ(tree.search(u(scaleKey(0))), 0);
  EXPECT_EQ(tree.search(u(scaleKey(kKeys - 1))), kKeys - 1);
  Vector<int> all = tree.matchPattern(u(""));
  ASSERT_EQ(all.m_count, static_cast<unsigned int>(kKeys));
  for (int i = 0; i < kKeys; i++) ASSERT_EQ(all.m_elements[i], i);  // sorted keys, ascending
  tree.clear();
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.search(u(scaleKey(5))), -1);
}

TEST(TernarySearchTreeScale, MillionReverseSortedKeys) {
  const int kKeys = 1000000;
  Tree tree;
  for (int i = kKeys - 1; i >= 0; i--) tree.add(u(scaleKey(i)), i);
  Vector<int> all = tree.matchPattern(u(""));
  ASSERT_EQ(all.m_count, static_cast<unsigned int>(kKeys));
  // Item k holds key kKeys - 1 - k; ascending keys come in descending index.
  for (int i = 0; i < kKeys; i++) ASSERT_EQ(all.m_elements[i], kKeys - 1 - i);
  // The destructor releases the tree; LeakSanitizer checks that it all goes.
}

TEST(TernarySearchTreeScale, VeryLongKeysAreReleasedWithoutRecursion) {
  // A key one million bytes long is a chain of a million eqKid links, and a
  // second one that forks at the end hangs off its last byte: clearing must
  // not recurse along either.
  std::string longKey(1000000, 'a');
  Tree tree;
  ASSERT_NE(tree.add(u(longKey), 1), nullptr);
  std::string fork = longKey;
  fork.back() = 'b';
  ASSERT_NE(tree.add(u(fork), 2), nullptr);
  EXPECT_EQ(tree.search(u(longKey)), 0);
  EXPECT_EQ(tree.search(u(fork)), 1);
  // a million bytes and an end, then 'b' as hiKid of the last 'a' and its end
  EXPECT_EQ(countNodes(tree.root), 1000000u + 3u);
  // A literal prefix as long as the keys is walked in a loop as well.
  std::string prefix(longKey, 0, longKey.size() - 1);
  Vector<int> both = tree.matchPattern(u(prefix));
  ASSERT_EQ(both.m_count, 2u);
  EXPECT_EQ(both.m_elements[0], 0);
  EXPECT_EQ(both.m_elements[1], 1);
  Vector<int> exact;
  tree.resultTarget = &exact;
  tree.partialMatchSearch(tree.root, u(fork));
  tree.resultTarget = nullptr;
  ASSERT_EQ(exact.m_count, 1u);
  EXPECT_EQ(exact.m_elements[0], 1);
  tree.clear();
  EXPECT_EQ(tree.root, nullptr);
}

// Runs body on a thread whose stack is stackBytes large and waits for it.
void runOnSmallStack(size_t stackBytes, void (*body)(void*), void* argument) {
  struct Call {
    void (*body)(void*);
    void* argument;
  } call = {body, argument};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  auto trampoline = [](void* raw) -> void* {
    Call* c = static_cast<Call*>(raw);
    c->body(c->argument);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, trampoline, &call), 0);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// Patterns with wildcards over a tree holding a key of a million bytes, on a
// thread with a 256 KiB stack: a walk that took a frame per key byte below a
// wildcard would overflow it many times over.
TEST(TernarySearchTreeScale, WildcardSearchOverAMillionByteKeyOnASmallStack) {
  struct Fixture {
    Tree tree;
    std::string longKey;
    std::vector<std::pair<std::string, std::vector<int>>> found;
  } fixture;
  fixture.longKey = "x;" + std::string(1000000, 'a');
  ASSERT_NE(fixture.tree.add(u(fixture.longKey), 1), nullptr);  // item 0
  std::string fork = fixture.longKey;
  fork.back() = 'b';
  ASSERT_NE(fixture.tree.add(u(fork), 2), nullptr);  // item 1
  ASSERT_NE(fixture.tree.add(u("x;b"), 3), nullptr);  // item 2
  ASSERT_NE(fixture.tree.add(u("y;a"), 4), nullptr);  // item 3

  runOnSmallStack(256 * 1024, [](void* raw) {
    Fixture* f = static_cast<Fixture*>(raw);
    const char* patterns[] = {"*", "x;*", "x?a*", "?;*", "x;?*", "x;b*"};
    for (const char* pattern : patterns) {
      Vector<int> result;
      f->tree.resultTarget = &result;
      f->tree.partialMatchSearch(f->tree.root, u(pattern));
      f->tree.resultTarget = nullptr;
      std::vector<int> indices(result.m_elements, result.m_elements + result.m_count);
      f->found.push_back({pattern, indices});
    }
  }, &fixture);

  const std::vector<std::pair<std::string, std::vector<int>>> expected = {
      {"*", {0, 1, 2, 3}}, {"x;*", {0, 1, 2}}, {"x?a*", {0, 1}},
      {"?;*", {0, 1, 2, 3}}, {"x;?*", {0, 1, 2}}, {"x;b*", {2}}};
  EXPECT_EQ(fixture.found, expected);
}

}  // namespace
