// SPDX-License-Identifier: Apache-2.0
// The ranked suggestion buffer: order, ties, refusals, the identity list and
// the limits, for 16-bit words (main dictionary) and bytes (context twin).
#include "containers/RankedSuggestionBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kestarinconime::RankedSuggestionBuffer;

// A buffer over arrays of its own, zeroed as an owner does before a search.
class TestBuffer {
 public:
  TestBuffer(int maxWords, int maxWordLength)
      : m_scores(maxWords > 0 ? maxWords : 1, 0),
        m_words((size_t)(maxWords > 0 ? maxWords : 1) * (maxWordLength > 0 ? maxWordLength : 1), 0),
        m_maxWords(maxWords),
        m_maxWordLength(maxWordLength) {}

  RankedSuggestionBuffer view() {
    return {m_scores.data(), m_words.data(), m_maxWords, m_maxWordLength, &m_wordCount, m_addedIds,
            &m_helper, &m_steps};
  }
  // The steps of the next add.
  long long stepsOf(const std::string& word, int score, int id) {
    m_steps = 0;
    add(word, score, id);
    return m_steps;
  }
  bool add(const std::string& word, int score, int id) {
    return view().addWord(word.c_str(), (int)word.size(), score, id);
  }
  int wordCount() const { return m_wordCount; }
  // "word:score" of every held slot.
  std::vector<std::string> held() const {
    std::vector<std::string> out;
    for (int k = 0; k < m_wordCount; k++) {
      std::string word;
      for (const unsigned short* u = &m_words[(size_t)k * m_maxWordLength]; *u != 0; u++) {
        word.push_back((char)*u);
      }
      out.push_back(word + ":" + std::to_string(m_scores[k]));
    }
    return out;
  }
  const std::vector<unsigned short>& units() const { return m_words; }
  const std::vector<int>& scores() const { return m_scores; }

 private:
  std::vector<int> m_scores;
  std::vector<unsigned short> m_words;
  int m_maxWords;
  int m_maxWordLength;
  int m_wordCount = 0;
  long long m_steps = 0;
  int m_addedIds[kestarinconime::kAddedIdsCapacity] = {};
  kestarinconime::UnicodeHelper m_helper;
};

typedef std::vector<std::string> Held;

TEST(RankedSuggestionBufferTest, KeepsBestFirstAndDropsTheLast) {
  struct Case {
    int maxWords;
    Held expected;
  } cases[] = {
      {3, {"aaa:9", "ccc:7", "bbb:5"}},           // the second five fell off when 7 came
      {4, {"aaa:9", "ccc:7", "bbb:5", "ddd:5"}},  // equal fives keep their arrival order
  };
  for (const Case& c : cases) {
    TestBuffer buffer(c.maxWords, 8);
    buffer.add("bbb", 5, 1);
    buffer.add("aaa", 9, 2);
    buffer.add("ddd", 5, 3);
    buffer.add("ccc", 7, 4);
    EXPECT_EQ(buffer.held(), c.expected) << "maxWords " << c.maxWords;
  }
}

TEST(RankedSuggestionBufferTest, EqualScoresPutTheShorterWordFirst) {
  TestBuffer later(4, 8);
  later.add("fives", 5, 1);
  later.add("thr", 5, 2);
  EXPECT_EQ(later.held(), (Held{"thr:5", "fives:5"}));
  TestBuffer earlier(4, 8);
  earlier.add("thr", 5, 1);
  earlier.add("fives", 5, 2);
  EXPECT_EQ(earlier.held(), (Held{"thr:5", "fives:5"}));
}

TEST(RankedSuggestionBufferTest, RefusesScoresOfZeroOrLess) {
  TestBuffer buffer(4, 8);
  EXPECT_FALSE(buffer.add("zero", 0, 1));
  EXPECT_FALSE(buffer.add("neg", -5, 2));
  EXPECT_EQ(buffer.wordCount(), 0);
  EXPECT_TRUE(buffer.add("one", 1, 3));
  EXPECT_EQ(buffer.held(), (Held{"one:1"}));
}

TEST(RankedSuggestionBufferTest, TheFirstArrivalOfAnIdDecides) {
  TestBuffer buffer(4, 8);
  EXPECT_TRUE(buffer.add("abc", 5, 42));
  EXPECT_TRUE(buffer.add("xyz", 3, 7));
  std::vector<unsigned short> before = buffer.units();
  EXPECT_FALSE(buffer.add("abc", 50, 42));
  EXPECT_EQ(buffer.held(), (Held{"abc:5", "xyz:3"}));
  EXPECT_EQ(buffer.units(), before);
  EXPECT_TRUE(buffer.view().checkadded(42));
  EXPECT_TRUE(buffer.view().checkadded(7));
  EXPECT_FALSE(buffer.view().checkadded(8));
}

TEST(RankedSuggestionBufferTest, InAFullBufferOnlyTheFirstMaxWordsIdsAreRecorded) {
  TestBuffer buffer(2, 8);
  EXPECT_TRUE(buffer.add("aa", 5, 1));
  EXPECT_TRUE(buffer.add("bb", 4, 2));
  EXPECT_FALSE(buffer.add("cc", 3, 3));  // ranks below every held word
  EXPECT_TRUE(buffer.add("dd", 6, 4));   // drops bb; its id is not recorded
  EXPECT_EQ(buffer.held(), (Held{"dd:6", "aa:5"}));
  EXPECT_FALSE(buffer.add("bb", 9, 2));  // dropped, but its id was recorded
  EXPECT_FALSE(buffer.view().checkadded(4));
  EXPECT_TRUE(buffer.add("dd", 7, 4));  // unrecorded: compared again on its new score
  EXPECT_EQ(buffer.held(), (Held{"dd:7", "aa:5"}))
      << "the word is held once, with its better score";
}

// A word offered again under another id: the better score stays, in its own
// place among the others, and the word is held once.
TEST(RankedSuggestionBufferTest, AWordHeldAlreadyKeepsTheBetterScore) {
  struct Offer {
    const char* word;
    int score;
  };
  struct Case {
    const char* name;
    std::vector<Offer> offers;
    Held expected;
    std::vector<bool> taken;
  } cases[] = {
      {"a lower score is refused",
       {{"ab", 9}, {"cd", 5}, {"ab", 4}},
       {"ab:9", "cd:5"},
       {true, true, false}},
      {"an equal score is refused", {{"ab", 9}, {"ab", 9}}, {"ab:9"}, {true, false}},
      {"a higher score moves the word up",
       {{"cd", 8}, {"ef", 6}, {"ab", 3}, {"ab", 7}},
       {"cd:8", "ab:7", "ef:6"},
       {true, true, true, true}},
      {"a higher score in place",
       {{"cd", 8}, {"ab", 3}, {"ab", 5}},
       {"cd:8", "ab:5"},
       {true, true, true}},
      {"to the top of a full buffer",
       {{"aa", 9}, {"bb", 8}, {"cc", 7}, {"cc", 10}, {"dd", 1}},
       {"cc:10", "aa:9", "bb:8"},
       {true, true, true, true, false}},
      {"a prefix of a held word is another word",
       {{"abc", 5}, {"ab", 5}, {"abcd", 5}},
       {"ab:5", "abc:5", "abcd:5"},
       {true, true, true}},
      // xy is written over the slot abcdef moved out of, whose "def" stays
      // behind its zero: xycdef ends like that slot and is still another word.
      {"units left behind a shorter word",
       {{"abcdef", 9}, {"xy", 10}, {"xycdef", 8}, {"xy", 20}},
       {"xy:20", "abcdef:9", "xycdef:8"},
       {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBuffer buffer(3, 8);
    std::vector<bool> taken;
    int id = 0;
    for (const Offer& offer : c.offers) taken.push_back(buffer.add(offer.word, offer.score, ++id));
    EXPECT_EQ(buffer.held(), c.expected);
    EXPECT_EQ(taken, c.taken);
    for (int k = buffer.wordCount(); k < 3; k++) EXPECT_EQ(buffer.scores()[k], 0);
  }
}

// The context twin's bytes and the main dictionary's units are compared as
// the same widened units.
TEST(RankedSuggestionBufferTest, AHeldWordIsFoundWhateverTheCharacterType) {
  TestBuffer buffer(3, 8);
  const char bytes[] = {(char)0xE1, (char)0xC7};
  const unsigned short units[] = {0xE1, 0xC7};
  EXPECT_TRUE(buffer.view().addWord(bytes, 2, 5, 1));
  EXPECT_FALSE(buffer.view().addWord(units, 2, 5, 2));
  EXPECT_TRUE(buffer.view().addWord(units, 2, 6, 3));
  EXPECT_EQ(buffer.wordCount(), 1);
  EXPECT_EQ(buffer.scores()[0], 6);
}

TEST(RankedSuggestionBufferTest, NoSlotsMeansNothingIsInserted) {
  for (int maxWords : {0, -1}) {
    TestBuffer buffer(maxWords, 8);
    EXPECT_FALSE(buffer.add("abc", 5, 1));
    EXPECT_EQ(buffer.wordCount(), 0);
  }
  for (int maxWordLength : {0, -3}) {
    TestBuffer buffer(4, maxWordLength);
    EXPECT_FALSE(buffer.add("", 5, 1));
    EXPECT_EQ(buffer.wordCount(), 0);
  }
}

TEST(RankedSuggestionBufferTest, RefusesAWordThatDoesNotFitItsSlot) {
  TestBuffer buffer(4, 4);
  EXPECT_FALSE(buffer.add("four", 9, 1));
  EXPECT_TRUE(buffer.add("thr", 9, 2));
  EXPECT_EQ(buffer.held(), (Held{"thr:9"}));
  EXPECT_EQ(buffer.units()[3], 0);
  EXPECT_EQ(buffer.units()[4], 0);  // slot 1 untouched
}

TEST(RankedSuggestionBufferTest, MoreThan127WordsAreLimitedTo127) {
  // Words of two letters, all different, since a word is held once.
  auto word = [](int i) { return std::string{(char)('a' + i / 26), (char)('a' + i % 26)}; };
  TestBuffer buffer(200, 4);
  for (int i = 0; i < 200; i++) buffer.add(word(i), 1000 - i, i);
  EXPECT_EQ(buffer.wordCount(), 127);
  EXPECT_EQ(buffer.scores()[126], 1000 - 126);
  EXPECT_TRUE(buffer.add("zz", 2000, 500));  // shifts slots 0..125, drops slot 126
  EXPECT_EQ(buffer.wordCount(), 127);
  EXPECT_EQ(buffer.scores()[0], 2000);
  EXPECT_EQ(buffer.scores()[126], 1000 - 125);
  for (int k = 127; k < 200; k++) ASSERT_EQ(buffer.scores()[k], 0) << k;
}

TEST(RankedSuggestionBufferTest, BytesAreWidenedByZeroExtension) {
  TestBuffer buffer(2, 8);
  const char bytes[] = {(char)0xE1, (char)0xC7, 'x'};
  EXPECT_TRUE(buffer.view().addWord(bytes, 3, 5, 1));
  EXPECT_EQ(buffer.units()[0], 0x00E1);
  EXPECT_EQ(buffer.units()[1], 0x00C7);
  EXPECT_EQ(buffer.units()[2], 'x');
  EXPECT_EQ(buffer.units()[3], 0);
}

// A held word of the candidate's length is tested at its last unit before
// it is compared from the start, and the candidates of one search share
// their first units: one that differs from a held word only at its end is
// told apart by two tested units, without a comparison of the eight it
// shares. Steps: the offer, one id, one slot tested, two slots scanned.
TEST(RankedSuggestionBufferTest, AHeldWordIsTestedAtItsEndFirst) {
  TestBuffer buffer(4, 64);
  ASSERT_TRUE(buffer.add("abcdefghx", 50, 1));
  EXPECT_EQ(buffer.stepsOf("abcdefghy", 40, 2), 1 + 1 + (1 + 2 / 4) + 2);
  EXPECT_EQ(buffer.held(), (Held{"abcdefghx:50", "abcdefghy:40"}));
}

// The steps an offer adds to its owner's counter: one for the offer, one per
// id and slot compared, one per 4 units measured on a tie and one per 16
// units moved or copied.
TEST(RankedSuggestionBufferTest, CountsTheStepsOfEveryOffer) {
  const int width = 64;
  TestBuffer buffer(4, width);
  struct Case {
    const char* what;
    std::string word;
    int score, id;
    long long steps;
  } cases[] = {
      {"too long for a slot", std::string(width, 'x'), 9, 1, 1},
      {"score 0", "a", 0, 2, 1},
      // The terms: the offer, the ids, the held words compared with the word
      // (a slot each and a step per 4 units tested: the unit after the
      // word's length, then its last unit, here two a slot), the slots
      // scanned, the units measured on ties, the units moved.
      {"first word: a slot compared, 2 units copied", "ab", 50, 3, 1 + 0 + 0 + 1 + 0},
      {"second, below it: 1 id, 2 slots", "cd", 40, 4, 1 + 1 + 1 + 2 + 0},
      {"on top: 2 ids, 1 slot, 2 slots moved", "ef", 60, 5,
       1 + 2 + (2 + 4 / 4) + 1 + (2 * width + 3) / 16},
      {"an id taken before", "gh", 70, 4, 1 + 3},
      {"a tie measures the held word, 2 slots move", "ijk", 60, 6,
       1 + 3 + (3 + 6 / 4) + 2 + 3 / 4 + (2 * width + 4) / 16},
      {"full: two ties measured, 1 slot moves", std::string(15, 'l'), 60, 7,
       1 + 4 + (4 + 8 / 4) + 3 + (3 + 4) / 4 + (width + 16) / 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buffer.stepsOf(c.word, c.score, c.id), c.steps) << c.what;
  }
  // The buffer is full now: a score below the last slot costs one step.
  EXPECT_EQ(buffer.wordCount(), 4);
  EXPECT_EQ(buffer.stepsOf("zz", 1, 99), 1);
  // A tie with the last slot (ab:50) that is not shorter costs the offer
  // and the last word measured; no held word is compared, nothing changes.
  EXPECT_EQ(buffer.stepsOf("yz", 50, 100), 1 + 3 / 4);
  EXPECT_EQ(buffer.stepsOf(std::string(20, 'y'), 50, 101), 1 + 3 / 4);
  EXPECT_EQ(buffer.held(), (Held{"ef:60", "ijk:60", std::string(15, 'l') + ":60", "ab:50"}));
  // A shorter one still takes the last slot's place.
  EXPECT_TRUE(buffer.add("q", 50, 102));
  EXPECT_EQ(buffer.held(), (Held{"ef:60", "ijk:60", std::string(15, 'l') + ":60", "q:50"}));
}

}  // namespace
