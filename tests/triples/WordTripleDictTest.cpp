// SPDX-License-Identifier: Apache-2.0
// The triples in memory: the rank order of followers() and its total against
// a plain model, the frequency cap, and the word rules (the same alphabet as
// the context dictionary's pairs, sentence starts, refused triples).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "TripleTestSupport.h"
#include "context/ContextDict.h"
#include "support/LogCapture.h"
#include "triples/WordTripleDict.h"

namespace {

using kestarin_test::followersOf;
using kestarin_test::learnTriple;
using kestarin_test::LogCapture;
using kestarinconime::WordTripleDict;

TEST(WordTripleDictTest, RanksByFrequencyThenLatestStampThenWordAndTotalsEveryFollower) {
  WordTripleDict dict;
  // (word, stamp) in learning order after the context ("i", "am").
  const std::vector<std::pair<std::string, int>> learned = {
      {"here", 5}, {"home", 3}, {"here", 4}, {"away", 9}, {"back", 9},
      {"done", 1}, {"home", 2}, {"home", 7}, {"zed", 9},  {"abc", 9}};
  for (const auto& l : learned) ASSERT_TRUE(learnTriple(dict, "i", "am", l.first, l.second));
  // home 3 (last stamp 7); here 2 (stamp 4: the stamp of the latest learning,
  // not the highest); then four words of frequency 1 and stamp 9 by bytes.
  const std::vector<std::string> expected = {"home:3:7", "here:2:4", "abc:1:9", "away:1:9",
                                             "back:1:9", "zed:1:9",  "done:1:1"};
  long long total = 0;
  EXPECT_EQ(followersOf(dict, "i", "am", 64, &total), expected);
  EXPECT_EQ(total, 10);
  // Fewer slots give the best ones and still the total of all of them.
  EXPECT_EQ(followersOf(dict, "i", "am", 2, &total),
            std::vector<std::string>(expected.begin(), expected.begin() + 2));
  EXPECT_EQ(total, 10);
  EXPECT_TRUE(followersOf(dict, "i", "am", 0, &total).empty());
  EXPECT_EQ(total, 10);
  // Other contexts: none learned, and the words in the other order.
  EXPECT_TRUE(followersOf(dict, "am", "i", 64, &total).empty());
  EXPECT_EQ(total, 0);
  EXPECT_TRUE(followersOf(dict, "", "am", 64, &total).empty());
  EXPECT_EQ(dict.size(), 7u);
  EXPECT_EQ(dict.unwrittenCount(), 7);
}

// A model of the rules: a map of contexts to their followers' numbers,
// ordered by sorting. Random learning with a few busy contexts (one of them
// a sentence start) and many thin ones, stamps that go back and forth.
TEST(WordTripleDictTest, FollowersMatchAPlainModelOfRandomLearning) {
  WordTripleDict dict;
  typedef std::pair<std::string, std::string> Context;
  std::map<Context, std::map<std::string, std::pair<int, int>>> model;
  std::mt19937 rng(25);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 300; i++) vocabulary.push_back("w" + std::to_string(i * 7919 % 1000));
  for (int step = 0; step < 40000; step++) {
    Context c;
    int kind = rng() % 10;
    if (kind < 3) {
      c = {"", ""};
    } else if (kind < 5) {
      c = {"the", "cat"};
    } else {
      c = {vocabulary[rng() % 40], vocabulary[rng() % 40]};
    }
    // Skewed choice of the third word, so that frequencies differ and tie.
    const std::string& w = vocabulary[std::min(rng() % 300, rng() % 300)];
    int stamp = (int)(rng() % 50) - 10;
    ASSERT_TRUE(learnTriple(dict, c.first, c.second, w, stamp));
    auto& numbers = model[c][w];
    numbers.first++;
    numbers.second = stamp;
  }
  int compared = 0, truncated = 0;
  size_t triples = 0;
  for (const auto& entry : model) {
    std::vector<std::tuple<int, int, std::string>> ranked;
    long long sum = 0;
    for (const auto& f : entry.second) {
      ranked.emplace_back(-f.second.first, -f.second.second, f.first);
      sum += f.second.first;
    }
    std::sort(ranked.begin(), ranked.end());
    triples += ranked.size();
    std::vector<std::string> expected;
    for (const auto& r : ranked) {
      expected.push_back(std::get<2>(r) + ":" + std::to_string(-std::get<0>(r)) + ":" +
                         std::to_string(-std::get<1>(r)));
    }
    for (int maxOut : {1, 3, 1000}) {
      long long total = -1;
      std::vector<std::string> got =
          followersOf(dict, entry.first.first, entry.first.second, maxOut, &total);
      std::vector<std::string> want(expected.begin(),
                                    expected.begin() + std::min<size_t>(maxOut, expected.size()));
      ASSERT_EQ(got, want) << "(" << entry.first.first << ", " << entry.first.second << ") max "
                           << maxOut;
      ASSERT_EQ(total, sum);
      compared++;
      truncated += expected.size() > (size_t)maxOut;
    }
  }
  EXPECT_EQ(dict.size(), triples);
  EXPECT_GT(compared, 3000);
  EXPECT_GT(truncated, 500);
  EXPECT_GT(model[Context("", "")].size(), 250u);
}

TEST(WordTripleDictTest, FrequencyStopsAt65535AndTheStampStillMoves) {
  WordTripleDict dict;
  ASSERT_TRUE(learnTriple(dict, "a", "b", "other", 1));
  for (int i = 0; i < 65540; i++) ASSERT_TRUE(learnTriple(dict, "a", "b", "c", i % 100));
  long long total = 0;
  EXPECT_EQ(followersOf(dict, "a", "b", 8, &total),
            (std::vector<std::string>{"c:65535:39", "other:1:1"}));
  EXPECT_EQ(total, 65536);
}

// One row per rule: the words given, whether the triple is learned, and
// the context and follower it is then found as ("" when refused).
struct WordCase {
  const char* name;
  std::string w1, w2, w3;
  bool learned;
  std::string foundW1, foundW2, follower;
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

TEST(WordTripleDictTest, WordRulesOfTheTriples) {
  const std::string kasra = "\xd9\x90";  // U+0650, a combining mark
  const std::string fatha = "\xd9\x8e";  // U+064E
  const std::vector<WordCase> cases = {
      {"sentence start", "", "", "hello", true, "", "", "hello"},
      {"second word of a sentence", "", "hello", "world", true, "", "hello", "world"},
      {"empty second word after a first", "a", "", "b", false, "", "", ""},
      {"empty third word", "a", "b", "", false, "", "", ""},
      {"capitals fold", "The", "Cat", "Sat", true, "the", "cat", "sat"},
      {"marks dropped", "\xd9\x83" + fatha + "\xd8\xaa\xd8\xa8", "\xd9\x85\xd9\x86",
       "\xd8\xa8" + kasra + "\xd9\x8a", true, "\xd9\x83\xd8\xaa\xd8\xa8", "\xd9\x85\xd9\x86",
       "\xd8\xa8\xd9\x8a"},
      {"marks only", "a", "b", fatha + kasra, false, "", "", ""},
      {"first word of marks only", fatha, "b", "c", false, "", "", ""},
      {"separator", "a;b", "c", "d", false, "", "", ""},
      {"star", "a", "c*", "d", false, "", "", ""},
      {"question mark", "a", "c", "?d", false, "", "", ""},
      {"longest word", "a", "b", repeat("x", 128), true, "a", "b", repeat("x", 128)},
      {"too long", "a", "b", repeat("x", 129), false, "", "", ""},
      {"too long before marks are dropped", "a", "b", repeat("x", 120) + repeat(fatha, 9), false,
       "", "", ""},
      // The ends of the marks dropped (U+064B, U+065F, and U+0670 apart),
      // and the code page's last byte (0xFF, small y with diaeresis), a letter.
      {"first mark dropped", "a", "b", "x\xd9\x8b", true, "a", "b", "x"},
      {"last mark dropped", "a", "b", "x\xd9\x9f", true, "a", "b", "x"},
      {"superscript alef dropped", "a", "b", "x\xd9\xb0", true, "a", "b", "x"},
      {"the code page's last byte", "a", "b", "\xc3\xbf", true, "a", "b", "\xc3\xbf"},
      {"letter outside the code page", "a", "\xc4\x80", "b", false, "", "", ""},        // U+0100
      {"Latin letter read as an Arabic one", "a", "b", "\xc3\xa1", false, "", "", ""},  // U+00E1
      {"Arabic-Indic digit", "a", "b", "\xd9\xa1", false, "", "", ""},                  // U+0661
      {"surrogate pair", "a", "b", "\xf0\x9f\x98\x80", false, "", "", ""},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    WordTripleDict dict;
    LogCapture log;
    EXPECT_EQ(learnTriple(dict, c.w1, c.w2, c.w3, 3), c.learned);
    EXPECT_EQ(dict.size(), c.learned ? 1u : 0u);
    EXPECT_EQ(dict.unwrittenCount(), c.learned ? 1 : 0);
    EXPECT_EQ(log.lines().size(), c.learned ? 0u : 1u);
    if (c.learned) {
      EXPECT_EQ(followersOf(dict, c.foundW1, c.foundW2),
                std::vector<std::string>{c.follower + ":1:3"});
      // The context as given (capitals, marks) finds the same follower.
      EXPECT_EQ(followersOf(dict, c.w1, c.w2), std::vector<std::string>{c.follower + ":1:3"});
    }
  }
}

// A context the word rules refuse has no followers, and none of the context
// its refused word would be read as if it were dropped (a sentence's second
// word).
TEST(WordTripleDictTest, ARefusedContextHasNoFollowers) {
  WordTripleDict dict;
  ASSERT_TRUE(learnTriple(dict, "", "c", "d", 1));
  ASSERT_TRUE(learnTriple(dict, "", "", "e", 1));
  for (const std::string& refused :
       {std::string("x;y"), repeat("x", 129), std::string("\xc4\x80")}) {
    long long total = -1;
    EXPECT_TRUE(followersOf(dict, refused, "c", 64, &total).empty()) << refused;
    EXPECT_EQ(total, 0) << refused;
    EXPECT_TRUE(followersOf(dict, "", refused, 64, &total).empty()) << refused;
    EXPECT_EQ(total, 0) << refused;
  }
}

// Each unit after "b" in a second word: the context dictionary refuses the
// pair exactly when the triple dictionary refuses the triple, both make a
// new word of it at the same units (a capital folds onto a word already
// learned), and both keep the same letter. Combining marks are dropped by
// both.
TEST(WordTripleDictTest, SameAlphabetAsTheContextDictionary) {
  LogCapture log;  // the unloaded context dictionary logs every pair
  kestarinconime::ContextDict pairs(2, 2);
  WordTripleDict triples;
  kestarinconime::UnicodeHelper helper;
  std::vector<kestarinconime::TripleFollower> all(400);
  int fresh = 0;
  for (int u = 1; u <= 0xFFFF; u++) {
    unsigned short first[1] = {'a'};
    unsigned short second[2] = {'b', (unsigned short)u};
    const int pairsBefore = pairs.pairTree().itemCount;
    log.clear();
    pairs.AddWordPair(first, 1, second, 2, 1);
    bool refused = false;
    for (const std::string& m : log.messages())
      refused |= m.find("pair not learned") != std::string::npos;
    const size_t triplesBefore = triples.size();
    ASSERT_EQ(triples.learn(first, 1, first, 1, second, 2, u), !refused) << "unit " << u;
    const bool newPair = pairs.pairTree().itemCount > pairsBefore;
    ASSERT_EQ(triples.size() > triplesBefore, newPair) << "unit " << u;
    if (!newPair) continue;
    fresh++;
    // The new pair's key is the tree's last item: its second word after "a;".
    const myString& key = pairs.pairTree().items[pairs.pairTree().items.m_count - 1]->key;
    std::vector<unsigned short> expected;
    for (unsigned i = 2; i < key.length(); i++) {
      expected.push_back((unsigned short)helper.Ansi1256ToUnicode((unsigned char)key.c_str()[i]));
    }
    // The triple learned last carries the highest stamp among frequency 1.
    int n = triples.followers(first, 1, first, 1, all.data(), (int)all.size(), nullptr);
    bool found = false;
    for (int i = 0; i < n && !found; i++) {
      found = all[i].recency == u &&
              std::vector<unsigned short>(all[i].word, all[i].word + all[i].length) == expected;
    }
    ASSERT_TRUE(found) << "unit " << u;
  }
  // The code page's letters and the Latin ones: a few hundred words, not all.
  EXPECT_GT(fresh, 100);
  EXPECT_LT(fresh, 400);
}

}  // namespace
