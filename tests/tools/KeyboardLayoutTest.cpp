// SPDX-License-Identifier: Apache-2.0
// Tests of KeyboardLayout: the shipped layouts, the touching rule, the order
// of the alternatives and the errors of malformed layout files.
#include "tools/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "text/Utf8.h"

namespace {

using kestarinconime::KeyboardLayout;

// The code points of a UTF-8 string.
std::vector<int> codes(const std::string& s) {
  std::vector<int> out;
  size_t pos = 0;
  while (pos < s.size())
    out.push_back(static_cast<int>(kestarinconime::decodeUtf8(s.data(), s.size(), &pos)));
  return out;
}

KeyboardLayout loaded(const char* name) {
  KeyboardLayout layout;
  std::string error;
  EXPECT_TRUE(layout.load(std::string(KESTARIN_SOURCE_DIR) + "/data/layouts/" + name, &error))
      << error;
  return layout;
}

TEST(KeyboardLayoutTest, QwertyNeighboursAreTheTouchingKeys) {
  KeyboardLayout qwerty = loaded("qwerty.txt");
  EXPECT_EQ(qwerty.keyCount(), 26);
  struct Case {
    unsigned typed;
    bool neighbours;
    const char* expected;
  };
  const Case cases[] = {
      // The key, its capital (the "also" lines), then the same row, the row
      // above, the row below; neighbours bring no capitals.
      {'g', true, "gGfhtyv"},
      {'q', true, "qQwa"},     // a corner key
      {'p', true, "pPol"},
      {'z', true, "zZxs"},
      {'m', true, "mMnk"},
      {'H', true, "Hgjyub"},  // a capital is looked up by its small letter
      {'g', false, "gG"},
      {'1', true, "1"},       // not on the layout
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qwerty.alternatives(c.typed, c.neighbours), codes(c.expected))
        << "typed " << char(c.typed);
  }
}

TEST(KeyboardLayoutTest, ArabicKeysBringTheirLongPressLettersThenTheNeighbours) {
  KeyboardLayout arabic = loaded("arabic.txt");
  EXPECT_EQ(arabic.keyCount(), 33);
  // The alef key: its hamza forms, then lam and teh beside it, ghain and ain
  // above, alef maksura below (the lam-alef gap holds no key).
  EXPECT_EQ(arabic.alternatives(0x0627, true), codes("اأإآلتغعى"));
  // A long-press letter typed directly leads, its key's letters follow.
  EXPECT_EQ(arabic.alternatives(0x0623, true), codes("أاإآلتغعى"));
  EXPECT_EQ(arabic.alternatives(0x0627, false), codes("اأإآ"));
  EXPECT_EQ(arabic.alternatives(0x0636, true), codes("ضصش"));       // dad, the first key
  EXPECT_EQ(arabic.alternatives(0x0631, true), codes("رؤبل"));       // reh, left of the gap
  EXPECT_TRUE(arabic.hasKey(0x0630));                                // thal is on the layout
  EXPECT_FALSE(arabic.hasKey('a'));
}

TEST(KeyboardLayoutTest, ArabicLettersWrittenForOneAnotherAreSearchedTogether) {
  KeyboardLayout arabic = loaded("arabic.txt");
  struct Case {
    unsigned typed;
    bool neighbours;
    const char* expected;
  };
  const Case cases[] = {
      {0x0644, true, "لباأإآفغر"},  // lam beside alef: alef brings its hamza forms
      {0x062A, true, "تاأإآنعهىة"},  // teh, the other side of alef
      {0x0647, true, "هةعختن"},      // heh also searches teh marbuta
      {0x0647, false, "هة"},         // ... even without the neighbours
      {0x064A, true, "يىسبثقءؤ"},    // yeh and alef maksura search each other
      {0x0649, true, "ىيةاأإآت"},
      {0x0649, false, "ىي"},
      {0x0629, true, "ةىوتن"},       // teh marbuta does not search heh
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arabic.alternatives(c.typed, c.neighbours), codes(c.expected)) << std::hex << c.typed;
  }
}

TEST(KeyboardLayoutTest, AlsoLinesAddLettersAfterTheKeysOwn) {
  KeyboardLayout grid;
  std::string error;
  ASSERT_TRUE(grid.parse("row 0 a/x b c\nalso b y\nalso b z y\nalso q r\n", "grid", &error))
      << error;
  // The key's letters, the "also" letters of two lines, then the touching
  // keys, the one with a long-press letter bringing it along.
  EXPECT_EQ(grid.alternatives('b', true), codes("byzaxc"));
  EXPECT_EQ(grid.alternatives('b', false), codes("byz"));
  EXPECT_EQ(grid.alternatives('c', true), codes("cb"));
  EXPECT_EQ(grid.alternatives('q', true), codes("qr"));  // no key gives q
  // A slipping finger types the touching keys' own letters only.
  EXPECT_EQ(grid.touchingKeys('b'), (std::vector<unsigned>{'a', 'c'}));
  EXPECT_EQ(grid.touchingKeys('x'), (std::vector<unsigned>{'b'}));
  EXPECT_TRUE(grid.touchingKeys('q').empty());
  const char* const bad[] = {"row 0 a\nalso b\n", "row 0 a\nalso bc d\n", "row 0 a\nalso b \xFF\n"};
  for (const char* text : bad) {
    EXPECT_FALSE(grid.parse(text, "t", &error)) << text;
    EXPECT_EQ(error, "t:2: expected \"also LETTER LETTERS...\", one letter a field");
    EXPECT_EQ(grid.keyCount(), 0);
    EXPECT_EQ(grid.alternatives('b', false), codes("b"));  // nothing kept from the failed parse
  }
}

TEST(KeyboardLayoutTest, TypedCodesFillPositionsAndCutLongLists) {
  KeyboardLayout qwerty = loaded("qwerty.txt");
  std::vector<int> out;
  qwerty.typedCodes({'q', '7'}, 5, true, 0, &out);
  EXPECT_EQ(out, (std::vector<int>{'q', 'Q', 'w', 'a', 0, '7', 0, 0, 0, 0}));
  qwerty.typedCodes({'g'}, 3, true, -1, &out);
  EXPECT_EQ(out, (std::vector<int>{'g', 'G', 'f'}));
  qwerty.typedCodes({'g'}, 3, false, -1, &out);
  EXPECT_EQ(out, (std::vector<int>{'g', 'G', -1}));
  // A capital typed first is listed twice: the search lowers the first code
  // and so still finds the words stored with the capital (I'm). Later
  // positions take a capital as it is.
  qwerty.typedCodes({'I', 'M'}, 7, true, 0, &out);
  EXPECT_EQ(out, (std::vector<int>{'I', 'I', 'u', 'o', 'j', 'k', 0, 'M', 'n', 'k', 0, 0, 0, 0}));
  qwerty.typedCodes({}, 4, true, 0, &out);
  EXPECT_TRUE(out.empty());
}

TEST(KeyboardLayoutTest, OffsetsDecideWhichRowsTouch) {
  KeyboardLayout grid;
  std::string error;
  // No offset: only the key straight above or below touches.
  ASSERT_TRUE(grid.parse("row 0 a b c\nrow 0 d e f\n", "grid", &error)) << error;
  EXPECT_EQ(grid.alternatives('e', true), codes("edfb"));
  // A quarter key: the spans overlap the key above and the one to its right.
  ASSERT_TRUE(grid.parse("row 0 a b c\nrow 0.25 d e f\n", "grid", &error)) << error;
  EXPECT_EQ(grid.alternatives('e', true), codes("edfbc"));
  // A whole key: the spans only meet at an edge, which is no touch.
  ASSERT_TRUE(grid.parse("row 0 a b c\nrow 1 d e f\n", "grid", &error)) << error;
  EXPECT_EQ(grid.alternatives('d', true), codes("deb"));
}

TEST(KeyboardLayoutTest, MalformedLayoutsGiveOneLineErrorsWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "t: the layout has no keys"},
      {"# only a comment\n\n", "t: the layout has no keys"},
      {"row 0 a\ncolumn 1 b\n",
       "t:2: expected \"row OFFSET KEY...\" or \"also LETTER LETTERS...\""},
      {"row 0\n", "t:1: expected \"row OFFSET KEY...\" or \"also LETTER LETTERS...\""},
      {"row x a\n", "t:1: bad row offset \"x\""},
      {"row -1 a\n", "t:1: bad row offset \"-1\""},
      {"row 0 ab\n",
       "t:1: bad key \"ab\" (one letter, or a letter, \"/\" and its long-press letters; each "
       "letter on one key only)"},
      {"row 0 a/\n",
       "t:1: bad key \"a/\" (one letter, or a letter, \"/\" and its long-press letters; each "
       "letter on one key only)"},
      {"row 0 a b\nrow 0 a\n",
       "t:2: bad key \"a\" (one letter, or a letter, \"/\" and its long-press letters; each letter "
       "on one key only)"},
      {"row 0 \xFF\n",
       "t:1: bad key \"\xFF\" (one letter, or a letter, \"/\" and its long-press letters; each "
       "letter on one key only)"},
  };
  for (const Case& c : cases) {
    KeyboardLayout layout;
    std::string error;
    EXPECT_FALSE(layout.parse(c.text, "t", &error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(layout.keyCount(), 0);
  }
}

TEST(KeyboardLayoutTest, MissingFileIsReported) {
  kestarin_test::TempDir dir;
  KeyboardLayout layout;
  std::string error;
  EXPECT_FALSE(layout.load(dir.file("none.txt"), &error));
  EXPECT_EQ(error, dir.file("none.txt") + ": cannot open the layout file");
}

}  // namespace
