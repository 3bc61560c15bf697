// SPDX-License-Identifier: Apache-2.0
// Damaged and hostile images: truncation, random bytes, addresses past the
// end, cycles and shared-node lattices. They give fewer or no results and
// every walk ends; the sanitizer build catches any read outside the image.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"

namespace {

using kestarin_test::compileList;
using kestarin_test::HandImage;
using kestarin_test::keys;
using kestarin_test::LoadedDictionary;
using kestarin_test::suggest;
using kestarin_test::Suggestion;
using kestarinconime::kEntryBudgetBase;
using kestarinconime::kEntryBudgetPerByte;
using kestarinconime::StaticWordDictionary;

typedef std::vector<Suggestion> Suggestions;

const char kList[] =
    "كتاب\t120\nكتب\t110\nكتابة\t90\nمكتب\t85\nمكتبة\t80\nكلمة\t95\nكلمات\t80\n"
    "can't\t90\ncat\t40\ncats\t12\ncar\t30\nhello\t120\nhelp\t110\n";

// Every search of a cut image returns a subset of the full image's results,
// with the same scores, and never reads past the cut.
TEST(HostileImageTest, TruncatedImagesGiveASubsetOfTheResults) {
  std::vector<unsigned char> full = compileList(kList);
  const std::vector<std::vector<std::string>> searches = {
      {}, keys("ك"), keys("كت"), {"ك", "تل", "ا"}, keys("ca"), keys("cant"), keys("Hel")};
  std::vector<std::set<std::pair<std::string, int>>> expected;
  {
    LoadedDictionary whole(full);
    for (const auto& typed : searches) {
      std::set<std::pair<std::string, int>> words;
      for (const Suggestion& s : suggest(&whole.dictionary, typed, 127)) {
        words.insert({s.word, s.score});
      }
      expected.push_back(words);
    }
  }
  for (size_t cut = 0; cut <= full.size(); cut++) {
    LoadedDictionary loaded(std::vector<unsigned char>(full.begin(), full.begin() + cut));
    for (size_t i = 0; i < searches.size(); i++) {
      for (const Suggestion& s : suggest(&loaded.dictionary, searches[i], 127)) {
        EXPECT_TRUE(expected[i].count({s.word, s.score})) << "cut " << cut << ": " << s;
      }
    }
    std::vector<unsigned short> word = kestarin_test::storedForm("مكتبة");
    bool found = loaded.dictionary.isValidWord(word.data(), (int)word.size());
    if (cut == full.size()) {
      EXPECT_TRUE(found);
    }
  }
}

TEST(HostileImageTest, RandomBytesNeverCrashOrHang) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 300; round++) {
    size_t size = 1 + random() % 600;
    std::vector<unsigned char> bytes(size);
    for (unsigned char& b : bytes) b = (unsigned char)random();
    // Small addresses keep random entries pointing inside the image.
    if (round % 2 == 0) {
      for (size_t q = 0; q < size; q++) bytes[q] = (unsigned char)((bytes[q] & 0x0F) ^ (q & 0xFF));
    }
    LoadedDictionary loaded(bytes);
    for (const auto& typed : std::vector<std::vector<std::string>>{
             {}, {"\x01\x02\x03"}, {"\x04\x05", "\x06\x07\x08"}, keys("ab")}) {
      for (const Suggestion& s : suggest(&loaded.dictionary, typed, 8, 16)) {
        EXPECT_GT(s.score, 0) << "round " << round << ": " << s;
      }
    }
    unsigned short word[] = {1, 2, 3, 4};
    loaded.dictionary.isValidWord(word, 4);
    EXPECT_GE(loaded.dictionary.entryBudget, 0);
  }
}

TEST(HostileImageTest, AddressesPastTheEndEndTheBranch) {
  HandImage hand;
  hand.node(3);
  hand.entry('a', true, 0x3FFFFF, 5);  // far past the end
  hand.entry('b', true, 16, 4);        // just past the end
  hand.entry('c', true, 0, 3);
  LoadedDictionary loaded(hand.bytes());
  ASSERT_EQ(loaded.image.size(), 16u);
  EXPECT_EQ(suggest(&loaded.dictionary, {}), (Suggestions{{"a", 5}, {"b", 4}, {"c", 3}}));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("a")), Suggestions{});
  unsigned short ab[] = {'a', 'b'};
  EXPECT_FALSE(loaded.dictionary.isValidWord(ab, 2));
  unsigned short c[] = {'c'};
  EXPECT_TRUE(loaded.dictionary.isValidWord(c, 1));
}

// A node whose 255 entries all lead back to the node itself: 255^depth
// paths. The entry budget ends the walk; the words found before stay.
TEST(HostileImageTest, ASelfLoopIsCutByTheEntryBudget) {
  HandImage hand;
  hand.node(1);
  hand.entry('a', true, 5, 9);  // "a", children at 6 patched below
  int loop = hand.offset();
  hand.patchAddress(2, loop);
  hand.node(255);
  for (int i = 0; i < 255; i++) hand.entry('a', true, loop, 1);
  LoadedDictionary loaded(hand.bytes());
  const int budget = kEntryBudgetBase + kEntryBudgetPerByte * (int)loaded.image.size();

  Suggestions result = suggest(&loaded.dictionary, keys("a"), 4, 140);
  // The 255 "aa" entries score 2 x 1 each and stand once; the longer words
  // come from the first descents, before the budget ran out.
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0], (Suggestion{"aa", 2}));
  EXPECT_EQ(result[1], (Suggestion{std::string(20, 'a'), 2}));
  EXPECT_EQ(result[2], (Suggestion{std::string(21, 'a'), 2}));
  EXPECT_EQ(loaded.dictionary.entryBudget, 0);

  // The lookup of a long word along the loop is cut the same way.
  std::vector<unsigned short> word(1000, 'a');
  word.back() = 'b';
  EXPECT_FALSE(loaded.dictionary.isValidWord(word.data(), (int)word.size()));
  EXPECT_EQ(loaded.dictionary.entryBudget, 0);
  word.back() = 'a';
  EXPECT_TRUE(loaded.dictionary.isValidWord(word.data(), (int)word.size()));
  EXPECT_EQ(loaded.dictionary.work.entries, 1000);  // one entry a level
  EXPECT_EQ(budget - loaded.dictionary.entryBudget, 1000 * kestarinconime::kEntryUnits);
}

// levels nodes of 255 terminal entries, every entry of a level leading to
// the next level: entry i spells character(i) with frequency(i).
template <typename Character, typename Frequency>
std::vector<unsigned char> lattice(int levels, Character character, Frequency frequency) {
  HandImage hand;
  for (int level = 0; level < levels; level++) {
    int start = hand.offset();
    int next = level + 1 == levels ? 0 : start + 1 + 255 * 5;
    hand.node(255);
    for (int i = 0; i < 255; i++) hand.entry(character(i), true, next, frequency(i));
  }
  return hand.bytes();
}

// Forward-only addresses do not help against sharing: 40 levels of 255
// entries that all lead to the next level form 255^40 paths in 40 KB.
TEST(HostileImageTest, ASharedNodeLatticeIsCutByTheEntryBudget) {
  LoadedDictionary loaded(
      lattice(40, [](int i) { return 'a' + i % 3; }, [](int i) { return 1 + i % 200; }));
  suggest(&loaded.dictionary, keys("a"), 16, 64);
  EXPECT_EQ(loaded.dictionary.entryBudget, 0);
  suggest(&loaded.dictionary, {"abc", "abc", "abc"}, 16, 64);
  EXPECT_EQ(loaded.dictionary.entryBudget, 0);
}

// The work a walk does beyond decoding is counted in the same budget: the
// offers of words that tie with every held one (each measures the held
// slots) and the comparisons of typed alternatives that all match. A tied
// 40-level lattice searched at the largest sizes spends the budget, and the
// units of the walk add up to it, give or take the last offer.
TEST(HostileImageTest, OffersAndComparisonsAreCountedInTheBudget) {
  LoadedDictionary loaded(lattice(40, [](int) { return 'a'; }, [](int) { return 100; }));
  const long long budget =
      kEntryBudgetBase + kEntryBudgetPerByte * (long long)loaded.image.size();
  // The dearest offer: every id and slot compared, every held word compared
  // with it, every slot measured and moved at the largest width.
  const long long lastOffer =
      1 + 127 + (127 + 127 * 257 / 4) + 127 + 127 * 257 / 4 + (126 * 256 + 257) / 16;
  auto units = [](const StaticWordDictionary::Work& w) {
    return kestarinconime::kEntryUnits * (w.entries + w.descents) +
           kestarinconime::kComparisonUnits * w.comparisons + w.offerSteps;
  };
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    int alternatives;
  } cases[] = {
      {"one letter: tied offers", keys("a"), 1},
      {"seven positions of 32 alternatives, all matching",
       std::vector<std::string>(7, std::string(32, 'a')), 32},
  };
  for (const Case& c : cases) {
    Suggestions result = suggest(&loaded.dictionary, c.typed, 127, 256);
    const StaticWordDictionary::Work& work = loaded.dictionary.work;
    // All paths spell the words a, aa, aaa, ...: each is held once, and
    // every further path offers one of them again, which the buffer
    // compares with the held words before it refuses it.
    EXPECT_GE(result.size(), 8u) << c.what;
    for (size_t k = 1; k < result.size(); k++)
      EXPECT_NE(result[k].word, result[k - 1].word) << c.what;
    EXPECT_EQ(loaded.dictionary.entryBudget, 0) << c.what;
    EXPECT_GE(units(work), budget) << c.what;
    EXPECT_LE(units(work), budget + lastOffer) << c.what;
    EXPECT_GT(work.offerSteps, budget / 2) << c.what << ": the offers are the bulk of the work";
  }
}

// An entry of character 0, which no compiled image holds, would make a
// word that its slot cannot hold: "a" followed by a zero unit would read as
// "a", a word the image does not store, ranked by the longer word's score.
// Such a word is not offered, by either walk; the words beside it are.
TEST(HostileImageTest, AWordWithAZeroUnitIsNotOffered) {
  HandImage hand;
  hand.node(1);
  hand.entry('a', false, 5);
  hand.node(2);  // at 5: "a" then 0 or 'b'
  hand.entry(0, true, 0, 9);
  hand.entry('b', true, 0, 4);
  LoadedDictionary loaded(hand.bytes());
  ASSERT_TRUE(loaded.dictionary.imageCheck.passed);
  EXPECT_EQ(suggest(&loaded.dictionary, keys("a")), (Suggestions{{"ab", 8}}));
  loaded.dictionary.imageCheck.passed = false;
  EXPECT_EQ(suggest(&loaded.dictionary, keys("a")), (Suggestions{{"ab", 8}})) << "checked walk";
}

// A well-formed image never comes near the budget: a search that matches
// every first letter and completes the whole image decodes each entry once.
TEST(HostileImageTest, AWellFormedImageStaysFarWithinTheBudget) {
  std::string list;
  std::mt19937 random(7);
  std::set<std::string> seen;
  while (seen.size() < 20000) {
    std::string word;
    int length = 2 + random() % 7;
    for (int k = 0; k < length; k++) word += (char)('a' + random() % 26);
    if (seen.insert(word).second) list += word + "\t" + std::to_string(random() % 256) + "\n";
  }
  LoadedDictionary loaded(compileList(list));
  // The budget is the checked walk's: the one an image that failed the
  // structural check gets.
  ASSERT_TRUE(loaded.dictionary.imageCheck.passed);
  loaded.dictionary.imageCheck.passed = false;
  const int budget = kEntryBudgetBase + kEntryBudgetPerByte * (int)loaded.image.size();
  std::string everyLetter;
  for (char c = 'a'; c <= 'z'; c++) everyLetter += c;
  Suggestions result = suggest(&loaded.dictionary, {everyLetter}, 127);
  EXPECT_EQ(result.size(), 127u);
  const StaticWordDictionary::Work& work = loaded.dictionary.work;
  EXPECT_LE(work.entries, (long long)loaded.image.size() / 4);
  EXPECT_GT(work.entries, 20000);
  // The comparisons and the offers of those entries, counted too, leave
  // the budget far from spent.
  long long used = budget - loaded.dictionary.entryBudget;
  EXPECT_EQ(used, kestarinconime::kEntryUnits * (work.entries + work.descents) +
                      kestarinconime::kComparisonUnits * work.comparisons + work.offerSteps);
  EXPECT_GT(work.offerSteps, 20000) << "every stored word is offered";
  // Every entry and every word of the image, about 60% of the budget.
  EXPECT_LE(used, budget * 3 / 4);
}

}  // namespace
