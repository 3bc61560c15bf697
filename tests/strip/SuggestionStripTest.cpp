// SPDX-License-Identifier: Apache-2.0
// The strip's ranking: one list from every source, on one scale.
#include <gtest/gtest.h>

#include <algorithm>

#include "strip/StripTestSupport.h"

namespace kestarin_test {
namespace {

using kestarinconime::kStripCompletion;
using kestarinconime::kStripCorrection;
using kestarinconime::kStripNextWord;
using kestarinconime::kStripTyped;

const char kEnglish[] =
    "the\t255\na\t223\nyou\t209\nand\t208\nwill\t184\nhave\t175\ncan\t170\nx\t156\n"
    "know\t150\ny\t144\ngroup\t141\nget\t135\ngo\t123\nhello\t100\ndelete\t90\ngood\t87\n"
    "file\t60\nmove\t40\npacify\t20\nfiles\t50\n";

bool contains(const std::vector<std::string>& words, const std::string& w, size_t within) {
  size_t n = std::min(words.size(), within);
  return std::find(words.begin(), words.begin() + n, w) != words.begin() + n;
}

// Typed g with its touching keys: the one-letter word y, reached through a
// neighbour and more frequent than get, must not take the place of the
// completions of the key pressed.
TEST(SuggestionStripTest, NeighbourOneLetterWordDoesNotPushOutCompletions) {
  StripFixture f(kEnglish);
  f.press("gfhtyvb");
  std::vector<std::string> words = f.words();
  ASSERT_GE(words.size(), 3u);
  EXPECT_TRUE(contains(words, "get", 3));
  EXPECT_TRUE(contains(words, "group", 3));
  EXPECT_FALSE(contains(words, "y", 3));
  // It is still offered, lower down, as a correction.
  EXPECT_EQ(kStripCorrection, f.sourceOf("y"));
  EXPECT_EQ(kStripCompletion, f.sourceOf("get"));
}

// The same on the Arabic keyboard: ب with lam beside it.
TEST(SuggestionStripTest, ArabicNeighbourLetterDoesNotPushOutCompletions) {
  StripFixture f("بيانات\t197\nل\t187\nبين\t186\nب\t176\nبعد\t150\n");
  f.press("بلي");
  std::vector<std::string> words = f.words();
  ASSERT_GE(words.size(), 3u);
  EXPECT_TRUE(contains(words, "بيانات", 3));
  EXPECT_TRUE(contains(words, "بين", 3));
  EXPECT_FALSE(contains(words, "ل", 3));
}

// Before the first letter of a sentence: the first words learned at
// sentence starts first, then the image's most frequent words, not only
// one-letter ones.
TEST(SuggestionStripTest, SentenceStartShowsLearnedStartsThenTopWords) {
  StripFixture f(kEnglish);
  std::vector<std::string> words = f.words();
  ASSERT_GE(words.size(), 3u);
  EXPECT_EQ("the", words[0]);
  EXPECT_TRUE(contains(words, "you", 4));
  for (int i = 0; i < 3; i++) {
    f.commit("hello");
    f.commit("you", true);
  }
  words = f.words();
  ASSERT_GE(words.size(), 1u);
  EXPECT_EQ("hello", words[0]);
  EXPECT_EQ(kStripNextWord, f.sourceOf("hello"));
  // The second word of a sentence comes from its triple.
  f.commit("hello");
  EXPECT_EQ("you", f.words()[0]);
}

// The words that began the last sentences come back at the next start,
// even against starts learned far more often (a capital is lowered), when
// the user's sentences have begun as the ones before them (runs of three
// sentences with one first word: the recent starts' share grows); they fade
// as other sentences follow. Without the recent starts' weight the learned
// counts alone keep them out.
TEST(SuggestionStripTest, RecentSentenceStartsComeBack) {
  for (bool withRecentStarts : {true, false}) {
    StripFixture f(kEnglish);
    if (!withRecentStarts) {
      kestarinconime::StripWeights w = f.session->strip().weights();
      w.startWeight = 0;
      f.session->strip().setWeights(w);
    }
    const char* usual[] = {"the", "you", "and", "will"};
    for (int i = 0; i < 120; i++) {
      f.commit(usual[i / 3 % 4]);
      f.commit("good", true);
    }
    if (withRecentStarts) {
      EXPECT_GT(f.session->strip().startShare(), f.session->strip().weights().startWeight);
    }
    for (int i = 0; i < 2; i++) {
      f.commit("Delete");
      f.commit("file", true);
    }
    std::vector<std::string> words = f.words();
    EXPECT_EQ(withRecentStarts, contains(words, "delete", 3)) << withRecentStarts;
    EXPECT_FALSE(contains(words, "Delete", 16));
    for (int i = 0; i < 6; i++) {
      f.commit(usual[i % 4]);
      f.commit("good", true);
    }
    EXPECT_FALSE(contains(f.words(), "delete", 3)) << withRecentStarts;
  }
}

// Where the sentences do not begin as the last ones did, the recent starts'
// share falls towards nothing and the learned starts rank alone.
TEST(SuggestionStripTest, RecentStartsThatForetellNothingLoseTheirShare) {
  StripFixture f(kEnglish);
  const double first = f.session->strip().startShare();
  EXPECT_GT(first, 0);
  const char* usual[] = {"the", "you", "and", "will"};
  for (int i = 0; i < 120; i++) {
    f.commit(usual[i % 4]);
    f.commit("good", true);
  }
  EXPECT_LT(f.session->strip().startShare(), first / 10);
  f.commit("delete");
  f.commit("file", true);
  EXPECT_FALSE(contains(f.words(), "delete", 3));
}

// Two words of memory: after "and you" the word that followed them beats
// the pair that follows "you" more often elsewhere.
TEST(SuggestionStripTest, TripleOutranksMoreFrequentPair) {
  StripFixture f(kEnglish);
  for (int i = 0; i < 6; i++) {
    f.commit("can");
    f.commit("you");
    f.commit("move", true);
  }
  for (int i = 0; i < 2; i++) {
    f.commit("and");
    f.commit("you");
    f.commit("will", true);
  }
  f.commit("and");
  f.commit("you");
  std::vector<std::string> words = f.words();
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ("will", words[0]);
  EXPECT_TRUE(contains(words, "move", 3));
  // After another first word, the pair's evidence leads.
  f.commit("x", true);
  f.commit("have");
  f.commit("you");
  EXPECT_EQ("move", f.words()[0]);
}

// A follower learned often long ago keeps its place against three
// followers learned once just now.
TEST(SuggestionStripTest, RecencyDoesNotSwampFrequency) {
  StripFixture f(kEnglish);
  f.stamp = 10;
  for (int i = 0; i < 30; i++) {
    f.commit("delete");
    f.commit("file", true);
  }
  f.stamp = 20000;
  for (const char* w : {"move", "pacify", "good"}) {
    f.commit("delete");
    f.commit(w, true);
  }
  f.commit("delete");
  std::vector<std::string> words = f.words();
  ASSERT_GE(words.size(), 3u);
  EXPECT_EQ("file", words[0]);
}

// Between followers of equal count and length, the one learned lately
// comes first, although the main dictionary ranks the other higher.
TEST(SuggestionStripTest, RecencyBreaksEqualCounts) {
  StripFixture f(kEnglish);
  f.stamp = 10;
  for (int i = 0; i < 3; i++) {
    f.commit("delete");
    f.commit("file", true);
  }
  f.stamp = 20000;
  for (int i = 0; i < 3; i++) {
    f.commit("delete");
    f.commit("move", true);
  }
  f.commit("delete");
  std::vector<std::string> words = f.words();
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ("move", words[0]);
  EXPECT_EQ("file", words[1]);
}

// A word offered by the main dictionary and by the learned pairs appears
// once, labelled as a next word; the typed word is labelled as typed.
TEST(SuggestionStripTest, WordOfTwoSourcesAppearsOnce) {
  StripFixture f(kEnglish);
  for (int i = 0; i < 2; i++) {
    f.commit("delete");
    f.commit("files", true);
  }
  f.commit("delete");
  f.press("f");
  f.press("i");
  std::vector<std::string> words = f.words();
  EXPECT_EQ(1, std::count(words.begin(), words.end(), "files"));
  EXPECT_EQ(1, std::count(words.begin(), words.end(), "file"));
  EXPECT_EQ(kStripNextWord, f.sourceOf("files"));
  f.press("l");
  f.press("e");
  EXPECT_EQ(kStripTyped, f.sourceOf("file"));
  EXPECT_TRUE(f.session->strip().typedIsStored());
}

// Letters left out, doubled or exchanged: the correction search's words
// reach the strip as corrections, after the words that follow the keys.
TEST(SuggestionStripTest, EditedWordsAreCorrections) {
  StripFixture f(kEnglish);
  struct Case {
    const char* typed;
    const char* meant;
  } cases[] = {{"helo", "hello"}, {"hrlp", ""}, {"grup", "group"}, {"gruop", "group"},
               {"ggood", "good"}};
  for (const Case& c : cases) {
    f.session->moveCursor(nullptr, 0, nullptr, 0, nullptr, 0);
    for (const char* k = c.typed; *k; k++) f.press(std::string(1, *k));
    if (*c.meant == 0) continue;
    EXPECT_TRUE(contains(f.words(), c.meant, 3)) << c.typed;
    EXPECT_EQ(kStripCorrection, f.sourceOf(c.meant)) << c.typed;
  }
  // A completion of the keys pressed keeps its place before a more
  // frequent edited word: goo is good begun, or go with a doubled o.
  f.session->moveCursor(nullptr, 0, nullptr, 0, nullptr, 0);
  for (const char* k : {"g", "o", "o"}) f.press(k);
  std::vector<std::string> words = f.words();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ("good", words[0]);
  EXPECT_EQ(kStripCorrection, f.sourceOf("go"));
}

// Whether the typed word is stored follows the main dictionary, and the
// typed word is offered whether or not it is stored.
TEST(SuggestionStripTest, TypedWordStoredOrNot) {
  StripFixture f(kEnglish);
  struct Case {
    const char* typed;
    bool stored;
  } cases[] = {{"go", true}, {"gx", false}, {"g", false}, {"the", true}, {"th", false}};
  for (const Case& c : cases) {
    f.session->moveCursor(nullptr, 0, nullptr, 0, utf16(c.typed).data(),
                          static_cast<int>(utf16(c.typed).size()));
    EXPECT_EQ(c.stored, f.session->strip().typedIsStored()) << c.typed;
    EXPECT_EQ(kStripTyped, f.sourceOf(c.typed)) << c.typed;
  }
}

// Backspace and cursor moves rank the same as typing the same letters.
TEST(SuggestionStripTest, DeleteBackwardRanksAsBefore) {
  StripFixture f(kEnglish);
  f.press("g");
  std::vector<std::string> afterG = f.words();
  f.press("o");
  EXPECT_NE(afterG, f.words());
  f.session->deleteBackward();
  EXPECT_EQ(afterG, f.words());
}

}  // namespace
}  // namespace kestarin_test
