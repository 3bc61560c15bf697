// SPDX-License-Identifier: Apache-2.0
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

#include "context/ContextDict.h"
#include "containers/RankedSuggestionBuffer.h"
#include "storage/WordPair.h"
#include "support/TempDir.h"
#include "tests/context/ContextTestSupport.h"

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
    unsigned frequency =
        std::max(WordPair::frequencyOf(found->second), WordPair::frequencyOf(pair.second));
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

// The first words of the dictionary's pairs with the values that sum up
// their pairs (latest stamp, highest count), in key order.
Words summedFirstWords(ContextDict& dict) {
  Pairs pairs;
  TernarySearchTree<int>& tree = dict.pairTree();
  for (unsigned i = 0; i < tree.items.m_count; i++) {
    pairs[tree.items.m_elements[i]->key.c_str()] = tree.items.m_elements[i]->value;
  }
  return expectedWords(pairs);
}

// A search without a previous word, and the multipliers it scores with.
struct PlainSearch {
  std::vector<std::vector<int>> positions;
  int maxWords;
  int recency;
  unsigned typedLetterMultiplier;
  unsigned fullWordMultiplier;
};

// The plain rule of a search without a previous word, nothing left out:
// every first word that begins as typed, pattern by pattern (the
// alternatives of the last position, each once) in key order, scored (the
// stamp moving on at a pair of the current stamp) and offered to a ranked
// buffer of maxWords slots.
std::vector<kestarin_test::Suggestion> plainRule(const Words& firstWords, const PlainSearch& c) {
  const int slotWidth = 16;
  int typedLength = (int)c.positions.size();
  int currentRecency = c.recency;
  std::vector<int> scores(c.maxWords, 0);
  std::vector<unsigned short> words((size_t)c.maxWords * slotWidth, 0);
  int wordCount = 0;
  int addedIds[kAddedIdsCapacity] = {};
  UnicodeHelper helper;
  RankedSuggestionBuffer buffer = {scores.data(), words.data(), c.maxWords, slotWidth,
                                   &wordCount,    addedIds,     &helper};
  std::string typed;
  for (const auto& p : c.positions) typed.push_back((char)p[0]);
  std::vector<bool> taken(256, false);
  for (int last : c.positions.back()) {
    if (taken[last & 0xFF]) continue;
    taken[last & 0xFF] = true;
    typed.back() = (char)last;
    int id = 0;
    for (const auto& w : firstWords) {
      id++;
      if (w.first.compare(0, typed.size(), typed) != 0) continue;
      int recency = WordPair::recencyOf(w.second);
      if (currentRecency == recency) currentRecency = recency + 1;
      uint32_t score = (uint32_t)(1000 / (int)((uint32_t)currentRecency - (uint32_t)recency));
      score = (score + WordPair::frequencyOf(w.second)) * 2u;
      for (size_t k = 0; k < w.first.size() && (int)k < typedLength; k++) {
        if ((unsigned char)w.first[k] != c.positions[k][0]) break;
        score *= c.typedLetterMultiplier;
      }
      if ((int)w.first.size() == typedLength) score *= c.fullWordMultiplier;
      buffer.addWord(w.first.c_str(), (int)w.first.size(), (int)score, id);
    }
  }
  std::vector<kestarin_test::Suggestion> expected;
  for (int k = 0; k < wordCount; k++) {
    std::u16string word;
    for (int i = 0; words[(size_t)k * slotWidth + i] != 0; i++) {
      word.push_back((char16_t)words[(size_t)k * slotWidth + i]);
    }
    expected.push_back({word, scores[k]});
  }
  return expected;
}

// Runs the search c on dict and compares it with the plain rule.
void expectPlainRule(ContextDict& dict, const Words& firstWords, const PlainSearch& c) {
  kestarin_test::Query q;
  q.positions = c.positions;
  q.maxWords = c.maxWords;
  q.recency = c.recency;
  kestarin_test::Answer answer = kestarin_test::ask(dict, q);
  std::string typed;
  for (const auto& p : c.positions) typed += "[" + std::string(p.begin(), p.end()) + "]";
  EXPECT_EQ(answer.suggestions, plainRule(firstWords, c))
      << "typed " << typed << ", " << c.maxWords << " words, now " << c.recency << ", multipliers "
      << c.typedLetterMultiplier << " and " << c.fullWordMultiplier;
}

// The search without a previous word, which leaves out subtrees of the
// index whose words cannot rank, against the plain rule: every first word
// that begins as typed, pattern by pattern in key order, scored (with the
// stamp moving on at a pair of the current stamp) and offered to the
// buffer. Stamps of now and later, small buffers (so that they fill and
// subtrees are left out), alternatives, and pairs learned after the load
// (stamps going back among them).
TEST(FirstWordIndexTest, SearchWithoutPreviousWordMatchesThePlainRule) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("first.db");
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  // 3000 pairs of first words of one to four letters a..d, counts 1 to 40
  // (a few far higher), stamps 60 to 104.
  std::mt19937 random(5);
  std::string insert = "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES ";
  for (int i = 0; i < 3000; i++) {
    std::string first(1 + random() % 4, 'a');
    for (char& c : first) c = (char)('a' + random() % 4);
    int frequency = random() % 50 == 0 ? 500 + (int)(random() % 500) : 1 + (int)(random() % 40);
    insert += (i > 0 ? ", ('" : "('") + first + "', '" + std::to_string(i) + "', " +
              std::to_string(frequency) + ", " + std::to_string(60 + random() % 45) + ")";
  }
  kestarin_test::execSql(path, insert);
  ContextDict dict(3, 2);
  dict.initData(path.c_str());
  for (int i = 0; i < 40; i++) {
    std::u16string first(1 + random() % 3, u'a');
    for (char16_t& c : first) c = (char16_t)(u'a' + random() % 4);
    kestarin_test::learn(dict, first, u"zz", 60 + (int)(random() % 45));
  }
  const Words firstWords = summedFirstWords(dict);

  struct Case {
    std::vector<std::vector<int>> positions;
    int maxWords;
    int recency;
  } cases[] = {
      {{{'a'}}, 1, 100},
      {{{'a'}}, 3, 100},
      {{{'b', 'c'}}, 2, 100},
      {{{'a'}, {'b', 'a', 'd'}}, 3, 100},
      {{{'d'}}, 5, 90},
      {{{'c'}}, 4, 104},
      {{{'a', 'a'}}, 2, 100},
      {{{'b'}, {'c'}}, 1, 70},
      // Every stamp before now: whole subtrees can be left out.
      {{{'a'}}, 2, 106},
      {{{'b'}}, 3, 110},
      {{{'c', 'd'}}, 1, 150},
      {{{'a'}, {'a', 'b'}}, 2, 106},
      {{{'d'}}, 4, 400},
  };
  for (const Case& c : cases) {
    expectPlainRule(dict, firstWords, {c.positions, c.maxWords, c.recency, 3, 2});
  }
}

// A word that ties the last score of a full buffer and is shorter than the
// last slot's word ranks above it, so the subtree that holds it may not be
// left out even though its bound only equals the last score. With a
// typed-letter multiplier of 1 the bound of a full-length word is its
// score: "bb" (found by the first alternative) scores (1000/1000 + 3) x 2
// = 8, and "a" (the second) (1000/1000 + 1) x 2 x 2 = 8.
TEST(FirstWordIndexTest, ATieWithTheLastSlotIsNotLeftOut) {
  kestarin_test::TempDir dir;
  ContextDict dict(1, 2);
  dict.initData(dir.file("tie.db").c_str());
  kestarin_test::learn(dict, u"bb", u"z", 100);
  kestarin_test::learn(dict, u"bb", u"z", 100);
  kestarin_test::learn(dict, u"bb", u"z", 100);
  kestarin_test::learn(dict, u"a", u"x", 100);
  kestarin_test::Query q;
  q.positions = {{'b', 'a'}};
  q.recency = 1100;
  for (int maxWords : {1, 2}) {
    q.maxWords = maxWords;
    std::vector<kestarin_test::Suggestion> expected = {{u"a", 8}, {u"bb", 8}};
    expected.resize((size_t)maxWords);
    EXPECT_EQ(kestarin_test::ask(dict, q).suggestions, expected) << maxWords << " words";
  }
}

// A node's mark sums up its whole subtree: its smaller side, its middle and
// its greater side. Learned one at a time, the words hang where insertion
// puts them, so the better word lies on one side of the node that the walk
// judges first below "a"; "bz" (found by the first alternative) has filled
// the one slot by then. Scores: (1000 / 1 + f) x 2.
TEST(FirstWordIndexTest, AMarkCoversEverySideOfItsNode) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::u16string, int>> learned;  // first word, times learned
    std::u16string best;
  } cases[] = {
      {"greater side", {{u"ab", 1}, {u"ac", 9}}, u"ac"},
      {"smaller side", {{u"ac", 1}, {u"ab", 9}}, u"ab"},
      {"middle", {{u"abc", 9}}, u"abc"},
  };
  for (const Case& c : cases) {
    kestarin_test::TempDir dir;
    ContextDict dict(1, 1);
    dict.initData(dir.file("sides.db").c_str());
    for (int i = 0; i < 5; i++) kestarin_test::learn(dict, u"bz", u"x", 99);
    for (const auto& word : c.learned) {
      for (int i = 0; i < word.second; i++) kestarin_test::learn(dict, word.first, u"x", 99);
    }
    kestarin_test::Query q;
    q.positions = {{'b', 'a'}};
    q.maxWords = 1;
    EXPECT_EQ(kestarin_test::ask(dict, q).suggestions,
              (std::vector<kestarin_test::Suggestion>{{c.best, 2018}}))
        << c.what;
  }
}

// Pruned against unpruned where ties are the rule: few counts and two
// stamps, so that many words share a score, and multipliers of 1 (the
// bound of every word that matches the typed letters is then exact) as well
// as larger ones; the buffers are small, so that they fill early.
TEST(FirstWordIndexTest, SearchWithManyTiesMatchesThePlainRule) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("ties.db");
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  std::mt19937 random(17);
  std::string insert = "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES ";
  for (int i = 0; i < 1500; i++) {
    std::string first(1 + random() % 4, 'a');
    for (char& c : first) c = (char)('a' + random() % 3);
    insert += (i > 0 ? ", ('" : "('") + first + "', '" + std::to_string(i) + "', " +
              std::to_string(1 + random() % 6) + ", " +
              std::to_string(random() % 2 == 0 ? 50 : 60) + ")";
  }
  kestarin_test::execSql(path, insert);
  struct Multipliers {
    int typedLetter;
    int fullWord;
  } multipliers[] = {{1, 1}, {1, 2}, {2, 1}, {3, 2}, {2, 5}};
  struct Case {
    std::vector<std::vector<int>> positions;
    int maxWords;
    int recency;
  } cases[] = {
      {{{'a'}}, 1, 100},           {{{'a'}}, 2, 100},          {{{'b', 'a'}}, 1, 100},
      {{{'c', 'b', 'a'}}, 3, 100}, {{{'a'}, {'b'}}, 1, 100},   {{{'a'}, {'c', 'a'}}, 2, 100},
      {{{'b'}, {'b'}}, 4, 100},    {{{'a'}, {'a'}, {'a'}}, 1, 100}, {{{'c'}}, 1, 60},
      {{{'a'}, {'b', 'c'}}, 1, 61},
  };
  for (const Multipliers& m : multipliers) {
    ContextDict dict(m.typedLetter, m.fullWord);
    dict.initData(path.c_str());
    const Words firstWords = summedFirstWords(dict);
    ASSERT_GT(firstWords.size(), 80u);
    for (const Case& c : cases) {
      PlainSearch search = {c.positions, c.maxWords, c.recency, (unsigned)m.typedLetter,
                            (unsigned)m.fullWord};
      ASSERT_EQ((int)plainRule(firstWords, search).size(), c.maxWords);  // the buffer fills
      expectPlainRule(dict, firstWords, search);
    }
  }
}

}  // namespace
}  // namespace kestarinconime
