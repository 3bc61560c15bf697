// SPDX-License-Identifier: Apache-2.0
// The proximity suggestion search: scores, completions, exact matches,
// neighbour codes, capitals, apostrophes, Arabic letters and the limits.
#include <gtest/gtest.h>

#include <algorithm>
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

typedef std::vector<Suggestion> Suggestions;
typedef std::vector<std::string> Positions;

TEST(SuggestionSearchTest, NothingTypedGivesTheOneLetterWordsByFrequency) {
  LoadedDictionary loaded(compileList("a\t5\nb\t7\nab\t9\nbc\t1\n"));
  EXPECT_EQ(suggest(&loaded.dictionary, {}), (Suggestions{{"b", 7}, {"a", 5}}));
}

// Each entry of the table: typed positions (key pressed, then nearby keys)
// and the suggestions expected, with multipliers 3 (typed letter) and 5
// (full word) so that each factor shows in the score.
TEST(SuggestionSearchTest, ScoresOfFullWordsCompletionsAndNeighbours) {
  LoadedDictionary loaded(compileList("cat\t10\ncats\t4\nbat\t8\ncar\t6\nbar\t2\n"), 3, 5);
  struct Case {
    Positions typed;
    Suggestions expected;
  } cases[] = {
      // The typed word itself is not offered; its completion is (3^3 x 4).
      {keys("cat"), {{"cats", 108}}},
      // A neighbour in the first position: bat is full length, 5 x 3^2 x 8.
      {{"cb", "a", "t"}, {{"bat", 360}, {"cats", 108}}},
      // A neighbour in the last position: car by the key pressed would be
      // 5 x 27 x 6; through the neighbour r it is divided by 3.
      {{"c", "a", "tr"}, {{"car", 270}, {"cats", 108}}},
      {keys("car"), Suggestions{}},
      // Completions of a prefix: 3^2 x f, in descending order.
      {keys("ca"), {{"cat", 90}, {"car", 54}, {"cats", 36}}},
      {{"b", "a"}, {{"bat", 72}, {"bar", 18}}},
      // A zero code hides the codes after it.
      {{std::string("x\0c", 3), "a", "t"}, Suggestions{}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& p : c.typed) label += "[" + p + "]";
    EXPECT_EQ(suggest(&loaded.dictionary, c.typed), c.expected) << label;
  }
}

TEST(SuggestionSearchTest, AZeroFirstCodeMatchesNothing) {
  LoadedDictionary loaded(compileList("ab\t5\nb\t3\n'b\t4\n"));
  Positions typed = {std::string("\0b", 2)};
  EXPECT_EQ(suggest(&loaded.dictionary, typed), Suggestions{});
}

TEST(SuggestionSearchTest, NoWordLongerThanTwentyCharactersPerTypedPosition) {
  std::string w21 = "a" + std::string(20, 'b');
  std::string w22 = "a" + std::string(21, 'c');
  LoadedDictionary loaded(compileList(w21 + "\t1\n" + w22 + "\t9\n"));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("a")), (Suggestions{{w21, 2}}));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("ac")), (Suggestions{{w22, 36}}));
}

// The depth bound for every typed length up to the working word: a word of
// 20 characters per typed position and one more is returned, one character
// longer is not, and from seven typed positions on the bound is the longest
// word (128). Apostrophes passed over count, also before a typed letter.
// Each search is made by the fast walk and by the checked walk (the one an
// image that failed the structural check gets).
TEST(SuggestionSearchTest, TheDepthBoundAtEveryTypedLength) {
  std::string list;
  struct Expected {
    std::string typed;
    Suggestion longest;  // the only word returned
  };
  std::vector<Expected> expected;
  for (int t = 1; t <= 7; t++) {
    const int longest = std::min(20 * t, 127) + 1;
    const std::string typed(t, (char)('a' + t));
    const std::string fits = typed + std::string(longest - t, 'y');
    list += fits + "\t3\n";
    if (longest < 128) list += typed + std::string(longest + 1 - t, 'z') + "\t9\n";
    expected.push_back({typed, {fits, 3 << t}});  // a completion: 2 per typed letter
  }
  const std::string apostrophes(20, '\'');
  list += apostrophes + "q\t3\n" + apostrophes + "'q\t9\n";
  LoadedDictionary loaded(compileList(list));
  LoadedDictionary checked(compileList(list));
  ASSERT_TRUE(checked.dictionary.imageCheck.passed);
  checked.dictionary.imageCheck.passed = false;
  expected.push_back({"q", {apostrophes + "q", 12}});  // a full word: 2 x 2 x 3
  for (const Expected& e : expected) {
    EXPECT_EQ(suggest(&loaded.dictionary, keys(e.typed), 4, 160), Suggestions{e.longest})
        << e.typed;
    EXPECT_EQ(suggest(&checked.dictionary, keys(e.typed), 4, 160), Suggestions{e.longest})
        << e.typed << ", checked walk";
  }
}

TEST(SuggestionSearchTest, ACapitalFirstKeyRaisesTheFirstLetter) {
  LoadedDictionary loaded(compileList("hello\t10\nhelp\t3\nhe\t1\n"));
  // Completions: 2^3 x f, first letter raised.
  EXPECT_EQ(suggest(&loaded.dictionary, keys("Hel")), (Suggestions{{"Hello", 80}, {"Help", 24}}));
  // The stored word spelled exactly, but with a raised first letter, is
  // offered: 2 x 2^5 x 10.
  EXPECT_EQ(suggest(&loaded.dictionary, keys("Hello")), (Suggestions{{"Hello", 640}}));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("hello")), Suggestions{});
  EXPECT_EQ(suggest(&loaded.dictionary, keys("He")),
            (Suggestions{{"Hello", 40}, {"Help", 12}, {"He", 8}}));
}

// The capital range ends at A and Z: both are looked up as their small
// letters and raised in the suggestions; @ and [, just outside it, are
// looked up as they are. Completions score 2 x f.
TEST(SuggestionSearchTest, TheCapitalRangeEndsAtAAndZ) {
  LoadedDictionary loaded(compileList("ab\t5\nzb\t4\n@b\t3\n[b\t2\n"));
  struct Case {
    const char* typed;
    Suggestions expected;
  } cases[] = {
      {"A", {{"Ab", 10}}}, {"Z", {{"Zb", 8}}}, {"@", {{"@b", 6}}}, {"[", {{"[b", 4}}},
      {"a", {{"ab", 10}}}, {"z", {{"zb", 8}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suggest(&loaded.dictionary, keys(c.typed)), c.expected) << c.typed;
  }
}

// Raising the first letter keeps every Arabic letter: lam (0xE1 inside the
// dictionary) would otherwise become 0xC1, hamza. Other characters of the
// first position are raised as toUpperCase does, Latin-1 letters included.
TEST(SuggestionSearchTest, ACapitalFirstKeyLeavesArabicFirstLettersAsTheyAre) {
  LoadedDictionary loaded(compileList(
      "لا\t9\nما\t8\nيا\t7\nهو\t6\nنا\t5\nab\t4\n\xC3\xA0t\t3\n"));
  // First position: capital A, then lam, meem, yeh, heh, noon and a-grave.
  Positions typed = {"Aلميهن\xC3\xA0", "اوbt"};
  Suggestions result = suggest(&loaded.dictionary, typed);
  Suggestions expected = {{"لا", 36}, {"ما", 32}, {"يا", 28},         {"نا", 20},
                          {"Ab", 16}, {"هو", 12}, {"\xC3\x80t", 6}};
  EXPECT_EQ(result, expected);
}

TEST(SuggestionSearchTest, ApostrophesThatWereNotTypedArePassedOver) {
  LoadedDictionary loaded(compileList("can't\t10\nabc'\t50\nabc'd\t3\n"));
  // 2 x 2^4 x 10: the apostrophe used up no typed position.
  EXPECT_EQ(suggest(&loaded.dictionary, keys("cant")), (Suggestions{{"can't", 320}}));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("can")), (Suggestions{{"can't", 80}}));
  // Typed with the apostrophe it is matched like any letter, and then it is
  // the typed word itself.
  EXPECT_EQ(suggest(&loaded.dictionary, keys("can'")), (Suggestions{{"can't", 160}}));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("can't")), Suggestions{});
  // The branch that passed the final apostrophe over does not offer abc'.
  EXPECT_EQ(suggest(&loaded.dictionary, keys("abcd")), (Suggestions{{"abc'd", 96}}));
}

TEST(SuggestionSearchTest, ArabicCodesMatchTheCodePageImageAndComeBackInUtf16) {
  LoadedDictionary loaded(compileList("كتاب\t120\nكتب\t110\nكتابة\t90\nمكتب\t85\n"));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("كت")),
            (Suggestions{{"كتاب", 480}, {"كتب", 440}, {"كتابة", 360}}));
  // A missed last key with the right letter among its neighbours.
  EXPECT_EQ(suggest(&loaded.dictionary, {"ك", "ت", "نب"}),
            (Suggestions{{"كتب", 880}}));
}

TEST(SuggestionSearchTest, AZeroFrequencyWordIsNeverReturned) {
  HandImage hand;
  hand.node(2);
  hand.entry('a', true, 0, 0);
  hand.entry('b', true, 0, 3);
  LoadedDictionary loaded(hand.bytes());
  EXPECT_EQ(suggest(&loaded.dictionary, {}), (Suggestions{{"b", 3}}));
  EXPECT_EQ(suggest(&loaded.dictionary, {"ab"}), (Suggestions{{"b", 6}}));
}

TEST(SuggestionSearchTest, AnApostropheEntryInAHandImage) {
  HandImage hand;
  hand.node(1);
  hand.entry('\'', false, 5);
  hand.node(1);             // at 5
  hand.entry('s', true, 0, 7);
  LoadedDictionary loaded(hand.bytes());
  EXPECT_EQ(suggest(&loaded.dictionary, keys("s")), (Suggestions{{"'s", 28}}));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("'")), (Suggestions{{"'s", 14}}));
}

TEST(SuggestionSearchTest, DuplicateCodesOfAPositionOfferAWordOnce) {
  LoadedDictionary loaded(compileList("ab\t5\n"));
  // Through a, b (2 x 2 x 1 x 5) first; the later arrivals through the
  // second a are the same entry and are refused.
  EXPECT_EQ(suggest(&loaded.dictionary, {"aa", "cb"}), (Suggestions{{"ab", 20}}));
}

TEST(SuggestionSearchTest, SizesOfZeroOrLessReturnNothing) {
  LoadedDictionary loaded(compileList("ab\t5\nac\t6\n"));
  int typed[] = {'a', 0};
  unsigned short words[64];
  int scores[4] = {1, 1, 1, 1};
  EXPECT_EQ(loaded.dictionary.getSuggestions(typed, 1, words, scores, 0, 4, 1), 0);
  EXPECT_EQ(loaded.dictionary.getSuggestions(typed, 1, words, scores, -2, 4, 1), 0);
  EXPECT_EQ(loaded.dictionary.getSuggestions(typed, 1, words, scores, 16, 0, 1), 0);
  EXPECT_EQ(loaded.dictionary.getSuggestions(typed, 1, words, scores, 16, -1, 1), 0);
  EXPECT_EQ(loaded.dictionary.getSuggestions(typed, 1, words, scores, 16, 4, 0), 0);
  EXPECT_EQ(loaded.dictionary.getSuggestions(typed, -1, words, scores, 16, 4, 1), 0);
  EXPECT_EQ(loaded.dictionary.wordCount, 0);
  EXPECT_EQ(loaded.dictionary.getSuggestions(typed, 1, words, scores, 16, 4, 1), 2);
}

// With no room for a word the search still finds nothing, but it does the
// rest of its work on the caller's arrays: the maxWords scores are zeroed
// whenever there are any, and the typed codes are converted and the capital
// first code lowered in place, as in every search.
TEST(SuggestionSearchTest, WithoutRoomForAWordScoresAreZeroedAndCodesConverted) {
  LoadedDictionary loaded(compileList("ab\t5\n"));
  struct Case {
    int maxWordLength;
    int maxWords;
  } cases[] = {{0, 4}, {-2, 4}, {16, 0}, {16, -1}, {0, 0}};
  for (const Case& c : cases) {
    int typed[] = {'A', 0x0627, 'b', 0x0644};
    unsigned short words[64];
    for (unsigned short& unit : words) unit = 0x5A5A;
    int scores[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(loaded.dictionary.getSuggestions(typed, 2, words, scores, c.maxWordLength,
                                               c.maxWords, 2),
              0);
    std::string label = "maxWordLength " + std::to_string(c.maxWordLength) + ", maxWords " +
                        std::to_string(c.maxWords);
    for (int k = 0; k < 5; k++) {
      EXPECT_EQ(scores[k], k < c.maxWords ? 0 : 7) << label << ", score " << k;
    }
    EXPECT_EQ(words[0], 0x5A5A) << label;  // no slot has room to be zeroed
    EXPECT_EQ(typed[0], 'a') << label;
    EXPECT_EQ(typed[1], 0xC7) << label;
    EXPECT_EQ(typed[2], 'b') << label;
    EXPECT_EQ(typed[3], 0xE1) << label;
    EXPECT_EQ(loaded.dictionary.firstCapital, 1) << label;
    EXPECT_EQ(loaded.dictionary.wordCount, 0) << label;
  }
}

TEST(SuggestionSearchTest, AWordThatDoesNotFitItsSlotIsRefused) {
  LoadedDictionary loaded(compileList("abcd\t9\nabc\t1\n"));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("a"), 4, 4), (Suggestions{{"abc", 2}}));
  EXPECT_EQ(suggest(&loaded.dictionary, keys("a"), 4, 5), (Suggestions{{"abcd", 18}, {"abc", 2}}));
}

TEST(SuggestionSearchTest, AtMost127WordsAreReturned) {
  std::string list;
  for (int i = 0; i < 200; i++) {
    list += "w" + std::to_string(1000 + i) + "\t" + std::to_string(1 + i % 200) + "\n";
  }
  LoadedDictionary loaded(compileList(list));
  Suggestions result = suggest(&loaded.dictionary, keys("w"), 200, 8);
  ASSERT_EQ(result.size(), 127u);
  EXPECT_EQ(result[0], (Suggestion{"w1199", 400}));
}

// A chain of 129 characters: the walk writes the working word up to unit
// 127 only, so the 128-character word is returned and the 129th is not.
TEST(SuggestionSearchTest, TheWalkStopsAtTheEndOfTheWorkingWord) {
  HandImage hand;
  for (int depth = 0; depth < 129; depth++) {
    hand.node(1);
    bool terminal = depth >= 127;
    int next = depth == 128 ? 0 : hand.offset() + (terminal ? 5 : 4);
    hand.entry('a' + depth % 26, terminal, next, depth + 1 - 127);
  }
  LoadedDictionary loaded(hand.bytes());
  std::string w128;
  for (int depth = 0; depth < 128; depth++) w128 += (char)('a' + depth % 26);
  Suggestions result = suggest(&loaded.dictionary, keys("abcdefg"), 16, 200);
  EXPECT_EQ(result, (Suggestions{{w128, 128}}));
}

TEST(SuggestionSearchTest, TypedCodesAreConvertedAndTheCapitalLoweredInPlace) {
  LoadedDictionary loaded(compileList("ab\t5\n"));
  int typed[] = {'A', 0x0627, 'b', 0};
  unsigned short words[32];
  int scores[2];
  loaded.dictionary.getSuggestions(typed, 2, words, scores, 16, 2, 2);
  EXPECT_EQ(typed[0], 'a');
  EXPECT_EQ(typed[1], 0xC7);
  EXPECT_EQ(loaded.dictionary.firstCapital, 1);
}

// The dictionary's own addWord and checkadded run the ranked buffer's rules
// (containers/RankedSuggestionBuffer.h) on its fields.
TEST(RankedSuggestionBufferTest, StaticWordDictionaryForwardsToTheBuffer) {
  kestarinconime::StaticWordDictionary dictionary(nullptr, 2, 2, 0);
  int scores[3] = {0, 0, 0};
  unsigned short words[3 * 4] = {};
  dictionary.scores = scores;
  dictionary.outWords = words;
  dictionary.maxWords = 3;
  dictionary.maxWordLength = 4;
  dictionary.wordCount = 0;
  unsigned short w1[] = {'a', 'b'};
  unsigned short w2[] = {0xE1};
  EXPECT_TRUE(dictionary.addWord(w1, 2, 5, 10));
  EXPECT_TRUE(dictionary.addWord(w2, 1, 5, 11));
  EXPECT_FALSE(dictionary.addWord(w2, 1, 9, 10));
  EXPECT_TRUE(dictionary.checkadded(11));
  EXPECT_EQ(dictionary.wordCount, 2);
  EXPECT_EQ(words[0], 0xE1);
  EXPECT_EQ(words[4], 'a');
  EXPECT_EQ(scores[0], 5);
}

}  // namespace
