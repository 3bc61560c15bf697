// SPDX-License-Identifier: Apache-2.0
// The next-word search: argument checks, the patterns built from the typed
// alternatives, the score of a candidate, the order of the suggestions, the
// raised first letter, and that the tree's shape does not change a result.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "ContextTestSupport.h"
#include "context/ContextDict.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using kestarinconime::ContextDict;
using kestarin_test::Answer;
using kestarin_test::ask;
using kestarin_test::learn;
using kestarin_test::Query;
using kestarin_test::show;
using kestarin_test::Suggestion;
using kestarin_test::typed;

// The 37 code points that the dictionaries hold as Windows-1256 bytes.
std::vector<char16_t> mappedArabicLetters() {
  std::vector<char16_t> letters;
  for (char16_t c = 0x0621; c <= 0x063A; c++) letters.push_back(c);
  for (char16_t c = 0x0640; c <= 0x064A; c++) letters.push_back(c);
  return letters;
}

std::string describe(const Answer& answer) {
  std::string out = "result " + std::to_string(answer.result) + ":";
  for (const Suggestion& s : answer.suggestions) {
    out += " " + show(s.word) + "=" + std::to_string(s.score);
  }
  return out;
}

class ContextSearchTest : public ::testing::Test {
 protected:
  // A dictionary on a fresh file with the two multipliers.
  ContextDict& open(int typedLetterMultiplier, int fullWordMultiplier) {
    dict.reset(new ContextDict(typedLetterMultiplier, fullWordMultiplier));
    dict->initData(dir.file("pairs" + std::to_string(++opened) + ".db").c_str());
    return *dict;
  }
  // Learns the pair count times, the last time with the stamp.
  void learnTimes(const std::u16string& a, const std::u16string& b, int count, int recency) {
    for (int i = 1; i < count; i++) learn(*dict, a, b, 1);
    learn(*dict, a, b, recency);
  }
  kestarin_test::TempDir dir;
  std::unique_ptr<ContextDict> dict;
  int opened = 0;
};

TEST_F(ContextSearchTest, ZeroOrNegativeSizesAreRefusedAndTouchNothing) {
  ContextDict& d = open(2, 2);
  learn(d, u"x", u"ab", 1);
  struct Case {
    int maxWordLength, maxWords, typedLength, maxAlternatives;
    int prevLength = 1;
  } cases[] = {
      {0, 4, 1, 2}, {8, 0, 1, 2}, {8, 4, 1, 0},
      {-1, 4, 1, 2}, {8, -4, 1, 2}, {8, 4, -1, 2}, {8, 4, 1, -2}, {-8, -4, -1, -2},
      // Nothing typed needs a previous word.
      {8, 4, 0, 2, 0}, {8, 4, 0, 2, -1}, {8, 4, -1, 2, 0},
      // With one, the other sizes are still checked.
      {0, 4, 0, 2}, {8, 0, 0, 2}, {8, 4, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<int> codes = {'A', -1};
    std::vector<unsigned short> words(64, 0x5555);
    std::vector<int> scores(8, 0x5555);
    unsigned short previous[] = {'x', 0};
    kestarin_test::LogCapture capture;
    int result =
        d.getSuggestions(previous, c.prevLength, codes.data(), c.typedLength, true, words.data(),
                         scores.data(), c.maxWordLength, c.maxWords, c.maxAlternatives, 5);
    EXPECT_EQ(result, -1);
    char line[128];
    snprintf(line, sizeof line,
             "ContextDict::getSuggestions1:Bad args(MWL:%d, MW:%d, CS:%d, MA: %d)", c.maxWordLength,
             c.maxWords, c.typedLength, c.maxAlternatives);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{line});
    EXPECT_EQ(codes, (std::vector<int>{'A', -1}));
    EXPECT_EQ(words, std::vector<unsigned short>(64, 0x5555));
    EXPECT_EQ(scores, std::vector<int>(8, 0x5555));
  }
}

// Nothing typed after a previous word: every word learned after it, scored
// (recency term + frequency) x 2 with no typed-letter or full-word factor,
// the typed codes not read at all; an empty second word is not offered.
TEST_F(ContextSearchTest, NothingTypedOffersEveryFollowerOfThePreviousWord) {
  ContextDict& d = open(3, 5);
  learnTimes(u"x", u"abc", 3, 8);
  learn(d, u"x", u"b", 9);
  learn(d, u"x", u"", 9);
  learn(d, u"y", u"zz", 9);
  struct Case {
    bool capitalise;
    std::vector<Suggestion> expected;
  } cases[] = {
      {false, {{u"b", (1000 + 1) * 2}, {u"abc", (500 + 3) * 2}}},
      {true, {{u"B", (1000 + 1) * 2}, {u"Abc", (500 + 3) * 2}}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned short> words(8 * 16, 0x5555);
    std::vector<int> scores(8, 0x5555);
    unsigned short previous[] = {'X'};
    int result = d.getSuggestions(previous, 1, nullptr, 0, c.capitalise, words.data(),
                                  scores.data(), 16, 8, 1, 10);
    ASSERT_EQ(result, 2);
    std::vector<Suggestion> got;
    for (int k = 0; k < result; k++) {
      std::u16string word;
      for (int i = 0; words[(size_t)k * 16 + i] != 0; i++)
        word.push_back((char16_t)words[(size_t)k * 16 + i]);
      got.push_back({word, scores[k]});
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(scores[2], 0);
  }
}

TEST_F(ContextSearchTest, ScoreCombinesRecencyFrequencyAndTypedLetters) {
  ContextDict& d = open(2, 2);
  learnTimes(u"x", u"abc", 3, 8);
  learnTimes(u"x", u"ab", 3, 8);
  Query q;
  q.previous = u"x";
  q.positions = typed(u"ab");
  q.recency = 10;
  // (1000 / 2 + 3) x 2 = 1006, x 2 per typed letter; the two-letter word is
  // as long as the input and takes the full-word factor too.
  Answer a = ask(d, q);
  EXPECT_EQ(a.result, 2);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"ab", 8048}, {u"abc", 4024}}))
      << describe(a);
  EXPECT_TRUE(a.restIsZero);

  // Only the first code of a position counts as the typed letter: with z
  // typed and b its alternative, 'ab' matches one letter.
  q.positions = {{'a'}, {'z', 'b'}};
  a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"ab", 1006 * 2 * 2}, {u"abc", 1006 * 2}}))
      << describe(a);
}

TEST_F(ContextSearchTest, RecencyTermOverTheStamps) {
  ContextDict& d = open(1, 1);
  struct Case {
    int pairRecency;
    int currentRecency;
    int expectedScore;  // 0: not offered
  } cases[] = {
      {99, 100, 2002},          // one stamp before
      {98, 100, (500 + 1) * 2},  // two before
      {97, 100, (333 + 1) * 2},
      {100 - 1000, 100, (1 + 1) * 2},
      {100 - 1001, 100, (0 + 1) * 2},  // beyond 1000 stamps the term is 0
      {101, 100, 0},                   // stamped after the current one: negative
      {600, 100, 0},                   // 500 after: (1 - 1000 / 500) x 2, not offered
      {1101, 100, (0 + 1) * 2},        // more than 1000 after: twice the frequency
      {40000, 40001, (0 + 1) * 2},     // past 16 bits: held as -25536, as if ancient
      {-32768, 32767, (0 + 1) * 2},    // the widest distance of 16-bit stamps
      {-5, -3, (500 + 1) * 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::u16string previous = u"p" + std::u16string(1, (char16_t)('a' + n++));
    learn(d, previous, u"qq", c.pairRecency);
    Query q;
    q.previous = previous;
    q.positions = typed(u"q");
    q.recency = c.currentRecency;
    Answer a = ask(d, q);
    if (c.expectedScore == 0) {
      EXPECT_EQ(a.result, 0) << c.pairRecency << " " << describe(a);
    } else {
      EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"qq", c.expectedScore}}))
          << c.pairRecency << " " << describe(a);
    }
  }
}

TEST_F(ContextSearchTest, PairWithTheCurrentStampMovesTheStampOnForTheRestOfTheSearch) {
  ContextDict& d = open(1, 1);
  learn(d, u"x", u"aa", 10);
  learn(d, u"x", u"ab", 9);
  Query q;
  q.previous = u"x";
  q.positions = typed(u"a");
  q.recency = 10;
  // 'aa' arrives first and scores 1000; the stamp becomes 11, so 'ab', one
  // before the stamp given, scores 500 and not 1000.
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"aa", 2002}, {u"ab", 1002}})) << describe(a);
  // The next search starts from its own argument again.
  a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"aa", 2002}, {u"ab", 1002}})) << describe(a);
}

TEST_F(ContextSearchTest, ProductsWrapAt32Bits) {
  struct Case {
    int typedLetterMultiplier, fullWordMultiplier;
  } cases[] = {{100002, 7}, {100001, 7}, {65536, 65536}, {-3, 5}};
  for (const Case& c : cases) {
    ContextDict& d = open(c.typedLetterMultiplier, c.fullWordMultiplier);
    learn(d, u"x", u"ab", 99);
    learn(d, u"x", u"abc", 99);
    Query q;
    q.previous = u"x";
    q.positions = typed(u"ab");
    q.recency = 100;
    // 2002 = (1000 / 1 + 1) x 2, then the factors, each product taken
    // modulo 2^32 and read as a signed 32-bit number.
    const uint64_t mod = 1ull << 32;
    uint64_t m = (uint32_t)c.typedLetterMultiplier;
    uint64_t f = (uint32_t)c.fullWordMultiplier;
    uint64_t twoLetters = 2002 * m % mod * m % mod;
    int ab = (int32_t)(uint32_t)(twoLetters * f % mod);  // as long as the input
    int abc = (int32_t)(uint32_t)twoLetters;
    std::vector<Suggestion> expected;
    if (ab > 0) expected.push_back({u"ab", ab});
    if (abc > 0) expected.push_back({u"abc", abc});
    if (expected.size() == 2 && abc > ab) std::swap(expected[0], expected[1]);
    Answer a = ask(d, q);
    EXPECT_EQ(a.suggestions, expected) << c.typedLetterMultiplier << " " << describe(a);
  }
}

TEST_F(ContextSearchTest, PatternsFollowTheAlternativesOfTheLastPosition) {
  ContextDict& d = open(1, 1);
  for (const char16_t* w : {u"abq", u"amq", u"anq", u"acq"}) learn(d, u"x", w, 50);
  learn(d, u"y", u"abq", 50);
  Query q;
  q.previous = u"x";
  q.recency = 100;
  // Equal scores and lengths: the arrival order, pattern after pattern.
  q.positions = {{'a'}, {'b', 'n', 'm'}};
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions,
            (std::vector<Suggestion>{{u"abq", 42}, {u"anq", 42}, {u"amq", 42}}))
      << describe(a);
  // 65535 (-1 before conversion) ends the list of alternatives.
  q.positions = {{'a'}, {'b', 'n', -1, 'm'}};
  a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"abq", 42}, {u"anq", 42}})) << describe(a);
  q.positions = {{'a'}, {-1, 'b'}};
  a = ask(d, q);
  EXPECT_EQ(a.result, 0) << describe(a);
}

TEST_F(ContextSearchTest, EqualScoresPutShorterWordsFirstThenEarlierArrivals) {
  ContextDict& d = open(1, 1);
  for (const char16_t* w : {u"bcdef", u"bxy", u"ab", u"axy"}) learn(d, u"x", w, 90);
  Query q;
  q.previous = u"x";
  q.positions = {{'b', 'a'}};
  q.recency = 100;
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{
                               {u"ab", 202}, {u"bxy", 202}, {u"axy", 202}, {u"bcdef", 202}}))
      << describe(a);
  q.maxWords = 2;
  a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"ab", 202}, {u"bxy", 202}})) << describe(a);
  EXPECT_TRUE(a.restIsZero);
}

// "ab" starts two pairs and stands once, with the better of their scores.
TEST_F(ContextSearchTest, WithoutPreviousWordEachFirstWordIsOfferedOnce) {
  ContextDict& d = open(1, 1);
  learn(d, u"ab", u"cd", 90);
  learn(d, u"ab", u"ef", 80);
  learn(d, u"ac", u"gh", 95);
  learn(d, u"b", u"ab", 95);
  Query q;
  q.positions = typed(u"a");
  q.recency = 100;
  std::vector<Suggestion> expected = {{u"ac", 402}, {u"ab", 202}};
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions, expected) << describe(a);
  // A negative previous-word length counts as none.
  q.previous = u"b";
  std::vector<int> codes = {'a'};
  std::vector<unsigned short> words(8 * 16);
  std::vector<int> scores(8);
  unsigned short previous[] = {'b', 0};
  EXPECT_EQ(d.getSuggestions(previous, -1, codes.data(), 1, false, words.data(), scores.data(),
                             16, 8, 1, 100),
            2);
  EXPECT_EQ(std::vector<int>(scores.begin(), scores.begin() + 3), (std::vector<int>{402, 202, 0}));
}

TEST_F(ContextSearchTest, AKeyMatchedByTwoEqualPatternsIsTakenOnce) {
  ContextDict& d = open(1, 1);
  learn(d, u"p", u"xnb", 99);
  Query q;
  q.previous = u"p";
  q.positions = {{'x'}, {'N', 'n'}};  // both convert to 'n'
  q.recency = 100;
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"xnb", 2002}})) << describe(a);
}

// A repeated alternative gives its pattern once: a key that went into a
// full buffer (and so was never recorded) is not offered a second time, and
// a search never matches more keys than the tree holds.
TEST_F(ContextSearchTest, ARepeatedAlternativeIsMatchedOnceEvenIntoAFullBuffer) {
  open(1, 1);
  learnTimes(u"p", u"cab", 1, 50);  // (1000 / 50 + 1) x 2 = 42
  learnTimes(u"p", u"cad", 2, 50);  // 44
  learnTimes(u"p", u"cat", 3, 50);  // 46
  Query q;
  q.previous = u"p";
  q.positions = {{'c', 'c', 'C'}};  // all three convert to 'c'
  q.maxWords = 2;
  q.recency = 100;
  Answer a = ask(*dict, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"cat", 46}, {u"cad", 44}})) << describe(a);
}

TEST_F(ContextSearchTest, CandidateMustBeShorterThanTheSlot) {
  ContextDict& d = open(1, 1);
  learn(d, u"x", u"abc", 99);
  learn(d, u"x", u"abcd", 99);
  Query q;
  q.previous = u"x";
  q.positions = typed(u"a");
  q.recency = 100;
  q.maxWordLength = 4;
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"abc", 2002}})) << describe(a);
  EXPECT_TRUE(a.restIsZero);
}

TEST_F(ContextSearchTest, TypedCodesAreLeftConverted) {
  ContextDict& d = open(1, 1);
  Query q;
  q.previous = u"x";
  q.positions = {{'A', 0x0644}, {'b', -1}};
  Answer a = ask(d, q);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.codesAfter, (std::vector<int>{'a', 0xE1, 'b', 65535}));
}

TEST_F(ContextSearchTest, ArabicWordsComeBackAsUtf16) {
  ContextDict& d = open(1, 1);
  // min ; al-madina
  learn(d, u"\u0645\u0646", u"\u0627\u0644\u0645\u062F\u064A\u0646\u0629", 99);
  Query q;
  q.previous = u"\u0645\u0646";
  q.positions = typed(u"\u0627\u0644");
  q.recency = 100;
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions,
            (std::vector<Suggestion>{{u"\u0627\u0644\u0645\u062F\u064A\u0646\u0629", 2002}}))
      << describe(a);
}

TEST_F(ContextSearchTest, CapitalFirstKeyRaisesLatinFirstLetters) {
  ContextDict& d = open(1, 1);
  learn(d, u"x", u"abc", 99);
  learn(d, u"x", u"\u00E9t\u00E9", 99);  // U+00E9 is no Arabic letter, but its capital's byte is
  Query q;
  q.previous = u"x";
  q.positions = {{'A', 0xE9}};
  q.recency = 100;
  Answer a = ask(d, q);
  ASSERT_EQ(a.result, 2) << describe(a);
  EXPECT_EQ(a.suggestions[0].word, u"Abc");
  // 0xE9 raised would be 0xC9, which would leave the dictionary as the code
  // page byte it also is, U+0629 (teh marbuta): the letter stays small.
  EXPECT_EQ(a.suggestions[1].word, u"\u00E9t\u00E9");
  // The capitalisation request does the same for a small first key.
  q.positions = typed(u"a");
  q.capitalise = true;
  a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"Abc", 2002}})) << describe(a);
  q.capitalise = false;
  a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"abc", 2002}})) << describe(a);
}

// The capital range ends at A and Z: a first key of either raises the
// first letter of the suggestions; @ and [, just outside it, raise
// nothing.
TEST_F(ContextSearchTest, TheCapitalRangeEndsAtAAndZ) {
  ContextDict& d = open(1, 1);
  for (const char16_t* word : {u"ab", u"zb", u"@b", u"[b"}) learn(d, u"x", word, 99);
  struct Case {
    char16_t typed;
    const char16_t* expected;
  } cases[] = {{u'A', u"Ab"}, {u'Z', u"Zb"}, {u'@', u"@b"}, {u'[', u"[b"},
               {u'a', u"ab"}, {u'z', u"zb"}};
  for (const Case& c : cases) {
    Query q;
    q.previous = u"x";
    q.positions = {{c.typed}};
    Answer a = ask(d, q);
    EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{c.expected, 2002}}))
        << show(std::u16string(1, c.typed)) << ": " << describe(a);
  }
}

// Raising the first letter never turns one Arabic letter into another: a
// capital Latin first key whose neighbour codes include Arabic letters
// yields those Arabic words unchanged.
TEST_F(ContextSearchTest, CapitalFirstKeyLeavesArabicFirstLettersAsTheyAre) {
  ContextDict& d = open(1, 1);
  std::vector<char16_t> letters = mappedArabicLetters();
  ASSERT_EQ(letters.size(), 37u);
  std::vector<int> alternatives = {'A'};
  std::vector<Suggestion> expected = {{u"Ab", 2002}};
  learn(d, u"x", u"ab", 99);
  for (char16_t letter : letters) {
    std::u16string word = std::u16string(1, letter) + u"\u0645";
    learn(d, u"x", word, 99);
    alternatives.push_back(letter);
    expected.push_back({word, 2002});
  }
  Query q;
  q.previous = u"x";
  q.positions = {alternatives};
  q.maxWords = 64;
  q.recency = 100;
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions, expected) << describe(a);

  // Lam (0xE1) would become hamza (0xC1) if it were read as Latin-1 U+00E1.
  ContextDict& lam = open(1, 1);
  learn(lam, u"x", u"\u0644\u0645", 99);
  q.positions = {{'A', 0x0644}};
  a = ask(lam, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"\u0644\u0645", 2002}})) << describe(a);
}

TEST_F(ContextSearchTest, FrequencyCountsInFullUpToItsLimit) {
  std::string path = dir.file("frequent.db");
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  kestarin_test::execSql(path, "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES "
                               "('x', 'ab', 40000, 99), ('x', 'ac', 65535, 99), "
                               "('x', 'ad', 300, 99)");
  ContextDict d(1, 1);
  d.initData(path.c_str());
  Query q;
  q.previous = u"x";
  q.positions = typed(u"a");
  q.recency = 100;
  Answer a = ask(d, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"ac", (1000 + 65535) * 2},
                                                    {u"ab", (1000 + 40000) * 2},
                                                    {u"ad", (1000 + 300) * 2}}))
      << describe(a);
}

TEST_F(ContextSearchTest, MoreThan127WordsAreServedAs127) {
  std::string sql = "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES ";
  for (int i = 0; i < 140; i++) {
    if (i) sql += ", ";
    sql += "('x', 'a" + std::to_string(1000 + i) + "', 1, " + std::to_string(i) + ")";
  }
  std::string path = dir.file("many.db");
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  kestarin_test::execSql(path, sql);
  ContextDict d(1, 1);
  d.initData(path.c_str());
  Query q;
  q.previous = u"x";
  q.positions = typed(u"a");
  q.recency = 140;
  q.maxWords = 200;
  q.maxWordLength = 8;
  Answer a = ask(d, q);
  ASSERT_EQ(a.result, 127);
  EXPECT_TRUE(a.restIsZero);
  // Best first. The term 1000 / (140 - stamp) ties often: stamps 15 to 28
  // all score (8 + 1) x 2 and stand in arrival (key) order, and of the
  // fifteen stamps 0 to 14 at (7 + 1) x 2 only the first two fit.
  EXPECT_EQ(a.suggestions.front().word, u"a1139");
  EXPECT_EQ(a.suggestions[111].word, u"a1015");
  EXPECT_EQ(a.suggestions[111].score, (8 + 1) * 2);
  EXPECT_EQ(a.suggestions[124].word, u"a1028");
  EXPECT_EQ(a.suggestions[125].word, u"a1000");
  EXPECT_EQ(a.suggestions[126].word, u"a1001");
  EXPECT_EQ(a.suggestions[126].score, (7 + 1) * 2);
}

// The same pairs learned one by one (the tree grows unbalanced, keys in
// ascending order) and loaded balanced from the table give the same answers.
TEST_F(ContextSearchTest, ResultDoesNotDependOnTheTreeShape) {
  std::string path = dir.file("shape.db");
  ContextDict grown(3, 2);
  grown.initData(path.c_str());
  const std::vector<std::u16string> firsts = {u"a", u"ab", u"b", u"\u0645\u0646", u""};
  std::vector<std::u16string> seconds;
  for (char16_t c1 : {u'a', u'b', u'c', u'\u0627', u'\u0644'}) {
    for (char16_t c2 : {u'a', u'n', u'\u0645'}) {
      seconds.push_back(std::u16string(1, c1));
      seconds.push_back(std::u16string(1, c1) + c2);
      seconds.push_back(std::u16string(1, c1) + c2 + u"zz");
    }
  }
  int stamp = 0;
  for (const auto& first : firsts) {
    for (size_t i = 0; i < seconds.size(); i++) {
      for (size_t r = 0; r <= i % 3; r++) learn(grown, first, seconds[i], stamp++ % 40);
    }
  }
  ContextDict loaded(3, 2);
  loaded.initData(path.c_str());
  ASSERT_EQ(kestarin_test::pairCount(loaded), kestarin_test::pairCount(grown));

  int nonEmpty = 0;
  for (const auto& first : firsts) {
    for (const std::vector<std::vector<int>>& positions :
         std::vector<std::vector<std::vector<int>>>{
             {{'a'}},
             {{'A', 'b', 0x0627}},
             {{'a'}, {'n', 'a', 0x0645}},
             {{0x0627}, {0x0645, 'n'}},
             {{'b', 'c', 'a', 0x0644}},
         }) {
      for (int maxWords : {2, 5, 40}) {
        for (int recency : {10, 39, 100}) {
          Query q;
          q.previous = first;
          q.positions = positions;
          q.maxWords = maxWords;
          q.recency = recency;
          q.maxWordLength = 6;
          Answer g = ask(grown, q);
          Answer l = ask(loaded, q);
          EXPECT_EQ(g.result, l.result);
          EXPECT_EQ(g.suggestions, l.suggestions) << describe(g) << " vs " << describe(l);
          if (g.result > 0) nonEmpty++;
        }
      }
    }
  }
  EXPECT_GT(nonEmpty, 100);
}

}  // namespace
