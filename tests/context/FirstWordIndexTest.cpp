// FirstWordIndex against a plain model: after a rebuild from sorted items
// (with repeated keys) and after every step of random learning (stamps that
// also go back), each first word carries the latest stamp and the highest
// frequency of its pairs, and nothing else is in the index.
#include "context/FirstWordIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/WordPair.h"

namespace kestarinconime {
namespace {

using Pairs = std::map<std::string, int>;  // key -> value
using Words = std::map<std::string, int>;  // first word -> summed value

const unsigned char* u(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.c_str());
}

// The model: every first word with the latest stamp and the highest count.
Words expectedWords(const Pairs& pairs) {
  Words words;
  for (const auto& pair : pairs) {
    std::string first = pair.first.substr(0, pair.first.find(';'));
    if (first.empty()) continue;
    auto found = words.find(first);
    if (found == words.end()) {
      words[first] = pair.second;
      continue;
    }
    int recency = std::max(WordPair::recencyOf(found->second), WordPair::recencyOf(pair.second));
    unsigned frequency = std::max(WordPair::frequencyOf(found->second), WordPair::frequencyOf(pair.second));
    found->second = WordPair::packValue(recency, (int)frequency);
  }
  return words;
}

Words indexWords(FirstWordIndex& index) {
  Words words;
  TernarySearchTree<int>& tree = index.words();
  for (unsigned i = 0; i < tree.items.m_count; i++) {
    words[tree.items.m_elements[i]->key.c_str()] = tree.items.m_elements[i]->value;
  }
  return words;
}

std::string randomWord(std::mt19937& random) {
  std::string word(1 + random() % 3, 'a');
  for (char& c : word) c = (char)('a' + random() % 3);
  return word;
}

TEST(FirstWordIndexTest, FollowsThePairsThroughRebuildAndLearning) {
  std::mt19937 random(11);
  Pairs pairs;
  Vector<TstItem<int>> items;
  for (int i = 0; i < 300; i++) {
    std::string key = randomWord(random) + ";" + randomWord(random);
    int value = WordPair::packValue((int)(random() % 50), 1 + (int)(random() % 9));
    items.insert(TstItem<int>(key.c_str(), value), items.m_count);
  }
  items.insert(TstItem<int>(";x", 5), items.m_count);  // an empty first word is never offered
  TernarySearchTree<int> tree;
  tree.buildBalancedTree(items);
  for (unsigned i = 0; i < tree.items.m_count; i++) {
    pairs[tree.items.m_elements[i]->key.c_str()] = tree.items.m_elements[i]->value;
  }
  FirstWordIndex index;
  ASSERT_TRUE(index.rebuild(items, tree));
  ASSERT_EQ(indexWords(index), expectedWords(pairs));

  for (int step = 0; step < 2000; step++) {
    std::string first = randomWord(random);
    std::string key = first + ";" + randomWord(random);
    int found = tree.search(u(key));
    bool had = found >= 0;
    int old = had ? tree.items.m_elements[found]->value : 0;
    // Stamps mostly go on, sometimes back.
    int recency = (int)(random() % 60);
    unsigned frequency = had ? WordPair::frequencyOf(old) + 1 : 1;
    int value = WordPair::packValue(recency, (int)frequency);
    tree.add(u(key), value);
    pairs[key] = value;
    myString word(first.c_str());
    ASSERT_TRUE(index.learned(word, value, had, old, tree));
    ASSERT_EQ(indexWords(index), expectedWords(pairs)) << "step " << step << " " << key;
  }
}

}  // namespace
}  // namespace kestarinconime
