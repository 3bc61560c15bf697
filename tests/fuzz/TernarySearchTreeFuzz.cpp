// SPDX-License-Identifier: Apache-2.0
// Fuzz target: TernarySearchTree<int> against a sorted-map model.
//
// The input is a sequence of operations on one tree: add(key, value),
// search, matchPattern, matchPatternVector, buildBalancedTree and clear.
// Keys come from a small alphabet that includes the wildcard bytes "*" and
// "?" (ordinary bytes inside a key), the pair separator and bytes above
// 0x7F, so that prefix sharing, wildcards and unsigned ordering all get
// exercised. The model is a std::map from key to (value, item index); after
// every step the tree's counters and items agree with it, and matches come
// back as the model's keys in ascending unsigned byte order.
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "containers/TernarySearchTree.h"

using kestarin_fuzz::FuzzInput;

namespace {

const char kKeyBytes[] = {'a', 'b', 'c', '*', '?', ';', (char)0x80, (char)0xFF};

struct Entry {
  int value;
  int index;
};
typedef std::map<std::string, Entry> Model;  // std::string compares bytes unsigned

std::string key(FuzzInput& in, int minLength) {
  std::string k(in.range(minLength, 5), 'a');
  for (char& c : k) c = kKeyBytes[in.byte() % sizeof kKeyBytes];
  return k;
}

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

// Whether key matches pattern as matchPattern sees it: pattern + "*", "?"
// one byte, "*" any remainder.
bool prefixMatches(const std::string& key, const std::string& pattern) {
  size_t i = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (i >= key.size()) return false;
    if (p != '?' && p != key[i]) return false;
    i++;
  }
  return true;
}

std::vector<int> modelMatches(const Model& model, const std::string& pattern) {
  std::vector<int> out;
  for (const auto& e : model) {
    if (prefixMatches(e.first, pattern)) out.push_back(e.second.index);
  }
  return out;
}

std::vector<int> toStd(Vector<int>& v) {
  std::vector<int> out;
  for (unsigned int i = 0; i < v.m_count; i++) out.push_back(v.m_elements[i]);
  return out;
}

void checkTree(TernarySearchTree<int>& tree, const Model& model) {
  FUZZ_CHECK(tree.itemCount == (int)model.size(), "itemCount %d, model %zu", tree.itemCount,
             model.size());
  FUZZ_CHECK(tree.items.m_count == model.size(), "items %u, model %zu", tree.items.m_count,
             model.size());
  FUZZ_CHECK((tree.root == nullptr) == model.empty(), "root and emptiness disagree");
  for (const auto& e : model) {
    int index = tree.search(bytes(e.first));
    FUZZ_CHECK(index == e.second.index, "search: index %d, model %d", index, e.second.index);
    TstItem<int>* item = tree.items.m_elements[index];
    FUZZ_CHECK(item->key.length() == e.first.size() &&
                   memcmp(item->key.c_str(), e.first.data(), e.first.size()) == 0,
               "item %d holds another key", index);
    FUZZ_CHECK(item->value == e.second.value, "item %d value %d, model %d", index, item->value,
               e.second.value);
  }
}

// The insertion order of buildBalancedTreeRecursive over sorted positions
// lo..hi: the upper median first, then the left half, then the right half.
void balancedOrder(int lo, int hi, std::vector<int>* order) {
  while (lo <= hi && hi >= 0) {
    int mid = lo + (hi + 1 - lo) / 2;
    order->push_back(mid);
    balancedOrder(lo, mid - 1, order);
    lo = mid + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  TernarySearchTree<int> tree;
  Model model;
  for (int step = 0; step < 200 && !in.empty(); step++) {
    switch (in.byte() % 8) {
      case 0:
      case 1:
      case 2: {
        std::string k = key(in, 0);
        int value = in.i32();
        TstNode* node = tree.add(bytes(k), value);
        if (k.empty()) {
          FUZZ_CHECK(node == nullptr, "add of the empty key returned a node");
          break;
        }
        FUZZ_CHECK(node != nullptr, "add returned null");
        auto it = model.find(k);
        if (it == model.end()) {
          int index = (int)model.size();
          model[k] = Entry{value, index};
        } else {
          it->second.value = value;
        }
        break;
      }
      case 3: {
        std::string k = key(in, 0);
        auto it = model.find(k);
        int want = it == model.end() ? -1 : it->second.index;
        int got = tree.search(bytes(k));
        FUZZ_CHECK(got == want, "search: %d, model %d", got, want);
        break;
      }
      case 4: {
        std::string pattern = key(in, 0);
        Vector<int> found = tree.matchPattern(bytes(pattern));
        FUZZ_CHECK(toStd(found) == modelMatches(model, pattern), "matchPattern disagrees");
        break;
      }
      case 5: {
        int count = in.range(0, 4);
        Vector<myString*> patterns;
        std::vector<int> want;
        std::vector<myString*> owned;
        for (int i = 0; i < count; i++) {
          std::string p = key(in, 0);
          myString* ps = new myString(p.c_str());
          owned.push_back(ps);
          patterns.insert(ps, patterns.m_count);
          std::vector<int> m = modelMatches(model, p);
          want.insert(want.end(), m.begin(), m.end());
        }
        Vector<int> found = tree.matchPatternVector(patterns, count);
        FUZZ_CHECK(toStd(found) == want, "matchPatternVector disagrees");
        for (myString* p : owned) delete p;
        break;
      }
      case 6: {
        // A build from distinct keys (equal keys would leave the winner to
        // the unstable sort).
        std::map<std::string, int> distinct;
        int n = in.range(0, 12);
        for (int i = 0; i < n; i++) distinct[key(in, 1)] = in.i32();
        Vector<TstItem<int>> items;
        for (const auto& e : distinct) {
          items.insert(TstItem<int>(e.first.c_str(), e.second), 0);  // reversed on purpose
        }
        tree.buildBalancedTree(items);
        if (distinct.empty()) break;  // the tree keeps its content
        std::vector<std::string> sorted;
        for (const auto& e : distinct) sorted.push_back(e.first);
        std::vector<int> order;
        balancedOrder(0, (int)sorted.size() - 1, &order);
        model.clear();
        for (size_t i = 0; i < order.size(); i++) {
          const std::string& k = sorted[order[i]];
          model[k] = Entry{distinct[k], (int)i};
        }
        for (unsigned int i = 1; i < items.m_count; i++) {
          FUZZ_CHECK(items.m_elements[i - 1] < items.m_elements[i], "argument not sorted");
        }
        break;
      }
      default: {
        if (in.byte() % 4 == 0) {
          tree.clear();
          model.clear();
          FUZZ_CHECK(tree.lastFoundIndex == -1, "lastFoundIndex after clear");
        }
        break;
      }
    }
    checkTree(tree, model);
  }
  return 0;
}
