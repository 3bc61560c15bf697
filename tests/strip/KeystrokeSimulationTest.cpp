// SPDX-License-Identifier: Apache-2.0
// The keystroke accounting of the bench's typing model, against scripted
// predictors.
#include <gtest/gtest.h>
#include <string.h>

#include "KeystrokeSimulation.h"

namespace kestarinconime {
namespace {

Letters letters(const char* s) {
  Letters out;
  for (; *s; s++) out.push_back(static_cast<unsigned char>(*s));
  return out;
}

// Shows the word once at least `after` letters are typed and they are
// right; shows nothing otherwise. Records what it was told.
class Scripted : public KeystrokePredictor {
 public:
  Scripted(const char* word, size_t after) : target(letters(word)), after(after) {}
  void shown(int, std::vector<Letters>* words, std::vector<int>* sources) override {
    asked++;
    if (typed.size() >= after && typed.size() <= target.size() &&
        std::equal(typed.begin(), typed.end(), target.begin())) {
      words->push_back(letters("zz"));
      sources->push_back(9);
      words->push_back(target);
      sources->push_back(2);
    }
  }
  void press(unsigned c) override {
    typed.push_back(c);
    if (backspaces == 0) pressesBeforeFix++;
  }
  void backspace() override { typed.pop_back(); backspaces++; }
  void commit(const Letters& w, bool) override { committed = w; typed.clear(); }
  Letters target, typed, committed;
  size_t after;
  int asked = 0, backspaces = 0, pressesBeforeFix = 0;
};

std::vector<unsigned> oneNeighbour(unsigned c, void*) { return {c == 'x' ? 121u : 120u}; }

TEST(KeystrokeSimulationTest, KeysWithoutTypos) {
  struct Case {
    const char* word;
    size_t after;
    int keys;
    int tappedAt;
  } cases[] = {
      {"hello", 0, 1, 0},   // shown before the first letter: one tap
      {"hello", 2, 3, 2},   // two letters and a tap
      {"hello", 5, 6, 5},   // shown only once complete: the tap instead of the space
      {"hello", 99, 6, -1}, // never shown: five letters and the space
  };
  for (const Case& c : cases) {
    KeystrokeSimulation sim(3, 0.0, 1, &oneNeighbour, nullptr);
    Scripted p(c.word, c.after);
    WordOutcome o = sim.typeWord(p, letters(c.word), 0, false);
    EXPECT_EQ(c.keys, o.keys) << c.after;
    EXPECT_EQ(6, o.characters);
    EXPECT_EQ(c.tappedAt, o.tappedAt);
    EXPECT_EQ(c.tappedAt >= 0 ? 2 : -1, o.source);
    EXPECT_EQ(letters(c.word), p.committed);
    EXPECT_FALSE(o.typo);
  }
}

// Only the first slots count: a word shown in the second slot of a strip
// of one is not tapped.
TEST(KeystrokeSimulationTest, OnlyShownSlotsCount) {
  KeystrokeSimulation sim(1, 0.0, 1, &oneNeighbour, nullptr);
  Scripted p("abc", 0);
  WordOutcome o = sim.typeWord(p, letters("abc"), 0, false);
  EXPECT_EQ(4, o.keys);
  EXPECT_EQ(-1, o.tappedAt);
}

// Every letter mistyped (rate 1): the whole word is typed wrong, then
// backspaced from the first wrong letter and typed again: n + n + n + 1.
TEST(KeystrokeSimulationTest, TyposAreFixedByBackspacing) {
  KeystrokeSimulation sim(3, 1.0, 1, &oneNeighbour, nullptr);
  Scripted p("abcd", 99);
  WordOutcome o = sim.typeWord(p, letters("abcd"), 0, false);
  EXPECT_TRUE(o.typo);
  EXPECT_EQ(4 + 4 + 4 + 1, o.keys);
  EXPECT_EQ(4, p.backspaces);
  // A predictor that shows the word after its first two right letters is
  // tapped during the retyping.
  Scripted q("abcd", 2);
  WordOutcome r = sim.typeWord(q, letters("abcd"), 0, false);
  EXPECT_EQ(4 + 4 + 2 + 1, r.keys);
  EXPECT_EQ(2, r.tappedAt);
}

// Each kind of typo alone at rate 1 on "abcd" (the touching key of every
// letter is x): the keys planned, then the fix from the first wrong key.
TEST(KeystrokeSimulationTest, EveryKindOfTypoIsPlannedAndFixed) {
  struct Case {
    int kind;
    const char* planned;
    int backspaces;
  } cases[] = {
      {kTypoSubstitution, "xxxx", 4},
      {kTypoOmission, "", 0},
      {kTypoDoubled, "aabbccdd", 7},
      {kTypoSwapped, "badc", 4},
      {kTypoInserted, "xaxbxcxd", 8},
  };
  for (const Case& c : cases) {
    KeystrokeSimulation sim(3, 1.0, 1, &oneNeighbour, nullptr, c.kind);
    Scripted p("abcd", 99);
    WordOutcome o = sim.typeWord(p, letters("abcd"), 0, false);
    const int planned = static_cast<int>(strlen(c.planned));
    const int retyped = 4 - (planned - c.backspaces);  // from the first wrong key on
    EXPECT_TRUE(o.typo) << c.kind;
    if (c.backspaces > 0) {
      EXPECT_EQ(planned, p.pressesBeforeFix) << c.kind;
    }
    EXPECT_EQ(c.backspaces, p.backspaces) << c.kind;
    EXPECT_EQ(planned + c.backspaces + retyped + 1, o.keys) << c.kind;
    EXPECT_EQ(-1, o.tappedAt) << c.kind;
    EXPECT_EQ(letters("abcd"), p.committed);
  }
  // With every kind enabled, plans longer and shorter than the word are
  // drawn, and a word never shown costs its letters and the space plus
  // each backspace and the key it undid.
  KeystrokeSimulation all(3, 0.5, 3, &oneNeighbour, nullptr, kEveryTypoKind);
  int longer = 0, shorter = 0;
  for (size_t index = 0; index < 200; index++) {
    Scripted p("abcdefgh", 99);
    WordOutcome o = all.typeWord(p, letters("abcdefgh"), index, false);
    EXPECT_EQ(9 + 2 * p.backspaces, o.keys);
    longer += p.pressesBeforeFix > 8;
    shorter += p.pressesBeforeFix < 8;
  }
  EXPECT_GT(longer, 10);
  EXPECT_GT(shorter, 10);
}

// The typos depend on the seed, the word's index and the position only,
// and their share follows the rate.
TEST(KeystrokeSimulationTest, TyposAreDeterministicAtTheirRate) {
  KeystrokeSimulation a(3, 0.1, 5, &oneNeighbour, nullptr);
  KeystrokeSimulation b(3, 0.1, 5, &oneNeighbour, nullptr);
  KeystrokeSimulation c(3, 0.1, 6, &oneNeighbour, nullptr);
  int typos = 0, differ = 0;
  const int n = 20000;
  for (int i = 0; i < n; i++) {
    size_t x = 0, y = 0;
    bool ta = a.typoAt(i / 7, i % 7, 3, &x);
    bool tb = b.typoAt(i / 7, i % 7, 3, &y);
    EXPECT_EQ(ta, tb);
    if (ta) {
      EXPECT_EQ(x, y);
      EXPECT_LT(x, 3u);
    }
    typos += ta;
    size_t z = 0;
    differ += ta != c.typoAt(i / 7, i % 7, 3, &z);
  }
  EXPECT_NEAR(0.1, typos / double(n), 0.01);
  EXPECT_GT(differ, n / 20);
}

}  // namespace
}  // namespace kestarinconime
