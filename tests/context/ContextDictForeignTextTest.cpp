// SPDX-License-Identifier: Apache-2.0
// Text the word-pair keys cannot hold: words with units outside the code
// page's alphabet, with the key format's ";" or the patterns' "*" and "?",
// and words longer than 128 units are not learned (one log line, nothing
// written) and find nothing in a search; the Arabic combining marks are
// dropped; a stored row with a huge word is skipped at load, and so is a row
// of other software that learning would refuse.
#include <gtest/gtest.h>

#include <algorithm>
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
using kestarin_test::pairCount;
using kestarin_test::pairValue;
using kestarin_test::Query;
using kestarin_test::readRows;
using kestarin_test::Row;
using kestarin_test::show;
using kestarin_test::Suggestion;
using kestarin_test::typed;

const char kOutsideLine[] =
    "ContextDict::AddWordPair:a word outside the alphabet, pair not learned";
const char kTooLongLine[] =
    "ContextDict::AddWordPair:a word longer than 128 units, pair not learned";

// Every row of the file as one line each, for comparing whole tables.
std::string describeRows(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& r : rows) {
    out += show(r.word1) + "|" + show(r.word2) + "|" + std::to_string(r.frequency) + "|" +
           std::to_string(r.recency) + "\n";
  }
  return out;
}

// A dictionary on a fresh file that already holds one learned pair.
class ContextForeignTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("pairs.db");
    dict.initData(path.c_str());
    learn(dict, u"x", u"ab", 9);
  }

  // Learns (first, second) and checks that nothing changed but one log line.
  void expectNotLearned(const std::u16string& first, const std::u16string& second,
                        const char* line, const std::string& label) {
    const std::string rowsBefore = describeRows(readRows(path));
    const int pairsBefore = pairCount(dict);
    kestarin_test::LogCapture capture;
    learn(dict, first, second, 10);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{line}) << label;
    EXPECT_EQ(pairCount(dict), pairsBefore) << label;
    EXPECT_EQ(describeRows(readRows(path)), rowsBefore) << label;
  }

  kestarin_test::TempDir dir;
  std::string path;
  ContextDict dict{2, 2};
};

// Each word is tried as the first and as the second word of a pair.
TEST_F(ContextForeignTextTest, WordsOutsideTheAlphabetAreNotLearned) {
  struct Case {
    std::u16string word;
    const char* what;
  } cases[] = {
      {u"\u067E\u062F\u0631", "peh (Persian), stored as ~ before"},
      {u"\u06AF\u0644", "gaf (Persian)"},
      {u"a\u063Bb", "U+063B, whose low byte is the separator ;"},
      {u"\u0661", "Arabic-Indic digit one, low byte a"},
      {u"\U0001F600", "an emoji (a surrogate pair)"},
      {std::u16string(1, (char16_t)0xD800), "a lone surrogate"},
      {u"ab\u0500cd", "U+0500, low byte 0"},
      {u"ab\u0100cd", "U+0100, lowered to U+0120"},
      {std::u16string(u"ab\0cd", 5), "a zero unit inside the length"},
      {u"\u00C1b", "A-acute, lowered to the byte of lam"},
      {u"\u00EDb", "i-acute, the byte of yeh"},
      {u"a;b", "the key separator"},
      {u"*", "the pattern wildcard *"},
      {u"a?", "the pattern wildcard ?"},
  };
  for (const Case& c : cases) {
    expectNotLearned(c.word, u"cd", kOutsideLine, std::string(c.what) + " as the first word");
    expectNotLearned(u"cd", c.word, kOutsideLine, std::string(c.what) + " as the second word");
  }
  // The neighbours of the refused units are learned as they always were.
  learn(dict, u"\u00C9t\u00E9", u"~a", 11);
  EXPECT_EQ(pairValue(dict, "\xE9t\xE9;~a"), (11 << 16) + 1);
  EXPECT_EQ(pairCount(dict), 2);
  EXPECT_EQ(readRows(path).size(), 2u);
}

TEST_F(ContextForeignTextTest, CombiningMarksAreDroppedFromLearnedAndSearchedWords) {
  // kataba with fatha on every letter, and the same without marks.
  const std::u16string marked = u"\u0643\u064E\u062A\u064E\u0628\u064E";
  const std::u16string bare = u"\u0643\u062A\u0628";
  learn(dict, marked, u"\u0627\u0644\u0648\u0644\u062F", 20);  // kataba al-walad
  learn(dict, bare, u"\u0627\u0644\u0648\u0644\u062F", 21);
  // Every mark of the range and the superscript alef, in the second word.
  std::u16string marks;
  for (char16_t c = 0x064B; c <= 0x065F; c++) marks.push_back(c);
  marks.push_back(0x0670);
  learn(dict, bare, u"\u0645" + marks + u"\u0646", 22);

  EXPECT_EQ(pairValue(dict, "\xDF\xCA\xC8;\xC7\xE1\xE6\xE1\xCF"), (21 << 16) + 2);
  EXPECT_EQ(pairValue(dict, "\xDF\xCA\xC8;\xE3\xE4"), (22 << 16) + 1);
  std::vector<Row> rows = readRows(path);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].word1, bare);
  EXPECT_EQ(rows[1].frequency, 2);
  EXPECT_EQ(rows[2].word2, u"\u0645\u0646");

  // A search after the marked word finds what followed the bare one.
  Query q;
  q.previous = marked;
  q.positions = typed(u"\u0627");
  q.recency = 30;
  Answer a = ask(dict, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{
                               {u"\u0627\u0644\u0648\u0644\u062F", (1000 / 9 + 2) * 2 * 2}}));
}

// With the old conversion each of these previous words met a stored key:
// U+067E became "~", "*" matched every first word, U+063B became ";".
TEST_F(ContextForeignTextTest, SearchAfterAWordOutsideTheAlphabetFindsNothing) {
  learn(dict, u"~\u062F\u0631", u"ab", 9);
  learn(dict, u"y", u"ac", 9);
  struct Case {
    std::u16string previous;
    const char* what;
  } cases[] = {
      {u"\u067E\u062F\u0631", "peh"},
      {u"*", "the wildcard *"},
      {u"?", "the wildcard ?"},
      {u"x;ab", "a previous word with the separator"},
      {u"\u063B", "U+063B"},
      {std::u16string(129, u'x'), "a word longer than 128 units"},
  };
  for (const Case& c : cases) {
    Query q;
    q.previous = c.previous;
    q.positions = typed(u"a");
    Answer a = ask(dict, q);
    EXPECT_EQ(a.result, 0) << c.what;
    EXPECT_TRUE(a.suggestions.empty()) << c.what;
    EXPECT_TRUE(a.restIsZero) << c.what;
  }
  // The same search after a word of the alphabet finds its follower.
  Query q;
  q.previous = u"~\u062F\u0631";
  q.positions = typed(u"a");
  EXPECT_EQ(ask(dict, q).result, 1);
}

TEST_F(ContextForeignTextTest, TypedCodesOutsideTheAlphabetMatchNothing) {
  learn(dict, u"x", u"~a", 9);
  learn(dict, u"x", u"\u0644a", 9);  // lam a
  learn(dict, u"x", u"ba", 9);
  struct Case {
    std::vector<std::vector<int>> positions;
    std::vector<std::u16string> words;  // the suggestions, in any score order
    const char* what;
  } cases[] = {
      {{{0x067E}}, {}, "peh alone, whose low byte is ~"},
      {{{0x00E1}}, {}, "a-acute, which lowers to the byte of lam"},
      {{{'*'}}, {}, "the wildcard *"},
      {{{'?'}, {'a'}}, {}, "? in the first position of two"},
      {{{0x017E}}, {}, "z-caron, whose low byte is ~"},
      {{{0}}, {}, "a zero code"},
      {{{0x067E}, {'a'}}, {}, "peh before the last position"},
      {{{'b', 0x067E, '*', 0x0644}}, {u"ba", u"\u0644a"}, "refused alternatives are left out"},
      {{{0x067E, '~'}}, {u"~a"}, "a refused first alternative, then ~ itself"},
  };
  for (const Case& c : cases) {
    Query q;
    q.previous = u"x";
    q.positions = c.positions;
    q.recency = 10;
    Answer a = ask(dict, q);
    std::vector<std::u16string> words;
    for (const Suggestion& s : a.suggestions) words.push_back(s.word);
    std::sort(words.begin(), words.end());
    std::vector<std::u16string> expected = c.words;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(words, expected) << c.what;
  }
  // The refused codes are left as a code that no byte equals.
  Query q;
  q.previous = u"x";
  q.positions = {{'B', 0x067E, 0x00E1, ';', -1}};
  EXPECT_EQ(ask(dict, q).codesAfter,
            (std::vector<int>{'b', ContextDict::kOutsideAlphabet, ContextDict::kOutsideAlphabet,
                              ContextDict::kOutsideAlphabet, 65535}));
}

TEST_F(ContextForeignTextTest, WordsLongerThan128UnitsAreNotLearned) {
  const std::u16string longest(128, u'l');
  learn(dict, longest, u"b", 12);
  EXPECT_EQ(pairValue(dict, std::string(128, 'l') + ";b"), (12 << 16) + 1);
  expectNotLearned(std::u16string(129, u'l'), u"b", kTooLongLine, "129 units, first");
  expectNotLearned(u"b", std::u16string(129, u'l'), kTooLongLine, "129 units, second");
  // Marks count: the limit is on the units handed in.
  expectNotLearned(u"b" + std::u16string(128, u'\u064E'), u"b", kTooLongLine, "marks");
  const std::u16string megabyte(1000000, u'a');
  expectNotLearned(u"x", megabyte, kTooLongLine, "a 1 MB second word");
  expectNotLearned(megabyte, u"x", kTooLongLine, "a 1 MB first word");
  EXPECT_EQ(readRows(path).size(), 2u);
}

// The row with a megabyte word, as an earlier version could write it, is
// skipped at load; the other pairs load, and a search after the long row's
// first word, which walked the whole long key before, finds the others.
TEST(ContextLongRowTest, FileWithAOneMegabyteWordLoadsTheOtherPairs) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("pairs.db");
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  kestarin_test::execSql(path,
                         "INSERT INTO wordpairs (_id, word1, word2, frequency, recency) VALUES "
                         "(1, 'x', 'b', 2, 5), (2, 'x', printf('%.*c', 1000000, 'a'), 1, 5), "
                         "(3, 'y', 'c', 1, 5)");
  kestarin_test::LogCapture capture;
  ContextDict dict(1, 1);
  dict.initData(path.c_str());
  EXPECT_EQ(capture.messages(),
            std::vector<std::string>{
                "ContextDB::readFromDB:row 2 skipped: a word longer than 128 letters"});
  EXPECT_EQ(pairCount(dict), 2);
  EXPECT_EQ(pairValue(dict, "x;b"), (5 << 16) + 2);
  EXPECT_EQ(pairValue(dict, "y;c"), (5 << 16) + 1);

  Query q;
  q.previous = u"x";
  q.positions = typed(u"a");
  EXPECT_EQ(ask(dict, q).result, 0);
  q.positions = {{'a', 'b'}};
  EXPECT_EQ(ask(dict, q).suggestions, (std::vector<Suggestion>{{u"b", (1000 / 95 + 2) * 2}}));
  // Learning after it leaves the long row alone.
  learn(dict, u"x", u"b", 6);
  EXPECT_EQ(readRows(path).size(), 3u);
}

// Rows written by other software: the columns in another order are read by
// their names; a word learning would refuse (a letter outside the alphabet,
// the key's ";", a pattern's "*") and a frequency below 1 skip their row,
// one line each; a frequency above 65535 counts as 65535. Learning a loaded
// pair then rewrites its row instead of adding one.
TEST(ContextForeignRowTest, RowsOfOtherSoftwareLoadByTheRulesOfLearning) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("pairs.db");
  kestarin_test::execSql(
      path,
      "CREATE TABLE wordpairs (recency INTEGER NOT NULL, frequency INTEGER NOT "
      "NULL, word2 TEXT NOT NULL, word1 TEXT NOT NULL, _id INTEGER PRIMARY KEY)");
  kestarin_test::execSql(path,
                         "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES "
                         "('في', 'بيت', 3, 7), ('في', 'پدر', 2, 7), ('في', '*', 2, 7), "
                         "('a;b', 'c', 2, 7), ('x', 'y', -1, 7), ('x', 'z', 70000, 7), "
                         "('x', 'w', 0, 7)");
  kestarin_test::LogCapture capture;
  ContextDict dict(1, 1);
  dict.initData(path.c_str());
  const std::string outside =
      "ContextDict::buildListFromFileDB:a row with a word outside the alphabet skipped";
  const std::string below =
      "ContextDict::buildListFromFileDB:a row with a frequency below 1 skipped";
  EXPECT_EQ(capture.messages(),
            (std::vector<std::string>{outside, outside, outside, below, below}));
  EXPECT_EQ(pairCount(dict), 2);
  EXPECT_EQ(pairValue(dict, "x;z"), (7 << 16) + 65535);
  Query q;
  q.previous = u"في";
  q.positions = {};
  q.maxAlternatives = 1;
  Answer a = ask(dict, q);
  EXPECT_EQ(a.suggestions, (std::vector<Suggestion>{{u"بيت", (1000 / (100 - 7) + 3) * 2}}))
      << "only بيت follows في";

  learn(dict, u"في", u"بيت", 8);
  learn(dict, u"x", u"z", 8);
  EXPECT_EQ(pairValue(dict, "x;z"), (8 << 16) + 65535);
  std::vector<Row> rows = readRows(path);
  ASSERT_EQ(rows.size(), 7u) << "a loaded pair was inserted again";
  EXPECT_EQ(rows[0].frequency, 4);
  EXPECT_EQ(rows[0].recency, 8);
  EXPECT_EQ(rows[5].frequency, 65535);
}

// Two rows of one pair (two handles each inserted it, or other software
// did) are merged at load: the frequencies added, the later stamp, and one
// row left in the file.
TEST(ContextForeignRowTest, DuplicateRowsOfAPairAreMergedAtLoad) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("pairs.db");
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  kestarin_test::execSql(
      path,
      "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES "
      "('a', 'b', 3, 5), ('c', 'd', 1, 1), ('a', 'b', 2, 9), ('a', 'b', 65000, 2)");
  {
    ContextDict dict(1, 1);
    dict.initData(path.c_str());
    EXPECT_EQ(pairValue(dict, "a;b"), (9 << 16) + 65005);
    EXPECT_EQ(pairValue(dict, "c;d"), (1 << 16) + 1);
  }
  std::vector<Row> rows = readRows(path);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(show(rows[0].word1) + show(rows[0].word2), "ab");
  EXPECT_EQ(rows[0].frequency, 65005);
  EXPECT_EQ(rows[0].recency, 9);
  ContextDict reopened(1, 1);
  reopened.initData(path.c_str());
  EXPECT_EQ(pairValue(reopened, "a;b"), (9 << 16) + 65005);
  // One more row of the pair and the sum is capped.
  kestarin_test::execSql(path, "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES "
                               "('a', 'b', 1000, 3)");
  ContextDict capped(1, 1);
  capped.initData(path.c_str());
  EXPECT_EQ(pairValue(capped, "a;b"), (9 << 16) + 65535);
}

// A row of other software whose words learning would have lowered (or
// stripped of their marks) loads as the learned pair; learning the pair then
// adds a row of the exact text, and the count in memory goes on from the
// loaded one instead of dropping to that row's.
TEST(ContextForeignRowTest, ARowInCapitalsKeepsItsCountWhenThePairIsLearned) {
  kestarin_test::TempDir dir;
  const std::string path = dir.file("pairs.db");
  kestarin_test::execSql(path, kestarin_test::kCreateTable);
  kestarin_test::execSql(path, "INSERT INTO wordpairs (word1, word2, frequency, recency) VALUES "
                               "('ZQ', 'KW', 5, 3)");
  {
    ContextDict dict(1, 1);
    dict.initData(path.c_str());
    EXPECT_EQ(pairValue(dict, "zq;kw"), (3 << 16) + 5);
    learn(dict, u"zq", u"kw", 4);
    EXPECT_EQ(pairValue(dict, "zq;kw"), (4 << 16) + 6);
  }
  ContextDict reopened(1, 1);
  reopened.initData(path.c_str());
  EXPECT_EQ(pairValue(reopened, "zq;kw"), (4 << 16) + 6);
}

}  // namespace
