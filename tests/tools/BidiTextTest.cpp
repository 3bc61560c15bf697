// SPDX-License-Identifier: Apache-2.0
// Tests of BidiText: the isolates around Arabic runs, FriBidi's visual
// order and shaping, and the mode the environment of a terminal chooses.
#include "tools/BidiText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using kestarinconime::BidiText;

const std::string kRli = "\xE2\x81\xA7";  // U+2067
const std::string kPdi = "\xE2\x81\xA9";  // U+2069
const std::string kLrm = "\xE2\x80\x8E";  // U+200E

// text with every isolate replaced by a left-to-right mark.
std::string withMarks(std::string text) {
  for (const std::string* isolate : {&kRli, &kPdi}) {
    for (size_t at; (at = text.find(*isolate)) != std::string::npos;)
      text.replace(at, isolate->size(), kLrm);
  }
  return text;
}

// The runs of marks mode are those of isolate mode.
TEST(BidiTextTest, IsolatesOrMarksEachArabicRunWithTheSpacesInsideIt) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"hello 123", "hello 123"},
      {"كتب", kRli + "كتب" + kPdi},
      {"كتاب\t480", kRli + "كتاب" + kPdi + "\t480"},
      // The number and the parentheses stay outside the run.
      {"main:  1 كتاب (480)  2 كتب (440)",
       "main:  1 " + kRli + "كتاب" + kPdi + " (480)  2 " + kRli + "كتب" + kPdi + " (440)"},
      // Words with spaces between them are one run; trailing spaces are not in it.
      {"text: كتب قلم _", "text: " + kRli + "كتب قلم" + kPdi + " _"},
      {"text: كتب help قلم ",
       "text: " + kRli + "كتب" + kPdi + " help " + kRli + "قلم" + kPdi + " "},
      // Arabic-Indic digits and diacritics belong to the run.
      {"كَتَبَ ١٢", kRli + "كَتَبَ ١٢" + kPdi},
      {"ك: م ط", kRli + "ك" + kPdi + ": " + kRli + "م ط" + kPdi},
      // Invalid UTF-8 passes through.
      {"a\xFF"
       "ب",
       "a\xFF" + kRli + "ب" + kPdi},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BidiText::isolate(c.line), c.expected) << c.line;
    EXPECT_EQ(BidiText::apply(BidiText::kIsolate, c.line), c.expected) << c.line;
    EXPECT_EQ(BidiText::apply(BidiText::kOff, c.line), c.line);
    if (c.line.find('\t') != std::string::npos) continue;  // marks mode expands tabs (below)
    EXPECT_EQ(BidiText::mark(c.line), withMarks(c.expected)) << c.line;
    EXPECT_EQ(BidiText::apply(BidiText::kMarks, c.line), withMarks(c.expected)) << c.line;
  }
}

// mlterm sets tab stops by cells that include the marks it does not draw, so
// marks mode writes a tab as the spaces up to the next stop of 8 cells that
// are drawn: marks, isolates and diacritics take none, a stray byte one.
TEST(BidiTextTest, MarksModeWritesTabsAsSpacesToTheNextStopOfDrawnCells) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"a\tb", "a       b"},
      {"abcdefgh\t1", "abcdefgh        1"},
      {"\t\tx", std::string(16, ' ') + "x"},
      {"كتاب\t480", kLrm + "كتاب" + kLrm + "    480"},
      {"ملحقات\t384", kLrm + "ملحقات" + kLrm + "  384"},
      {"كَتَبَ\t1", kLrm + "كَتَبَ" + kLrm + "     1"},
      {"كتا\t(typed, in the dictionary)", kLrm + "كتا" + kLrm + "     (typed, in the dictionary)"},
      {"x" + kRli + "y\tz", "x" + kRli + "y      z"},
      {"\xFF\tz", "\xFF       z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BidiText::mark(c.line), c.expected) << c.line;
    EXPECT_EQ(BidiText::apply(BidiText::kMarks, c.line), c.expected) << c.line;
  }
  // The other modes leave tabs to the terminal.
  EXPECT_EQ(BidiText::isolate("كتاب\t480"), kRli + "كتاب" + kPdi + "\t480");
  EXPECT_EQ(BidiText::apply(BidiText::kOff, "a\tb"), "a\tb");
}

// The cursor of the text line goes where the next letter will show: inside
// an Arabic run that ends the line, so that it is drawn on the run's left,
// after the line otherwise.
TEST(BidiTextTest, TheCursorJoinsAnArabicRunThatEndsTheLine) {
  const std::string rlm = "\xE2\x80\x8F";  // U+200F
  struct Case {
    std::string line;
    BidiText::Mode mode;
    std::string expected;
  };
  const Case cases[] = {
      {"text: كت", BidiText::kIsolate, "text: " + kRli + "كت_" + kPdi},
      {"text: كتب قلم ", BidiText::kIsolate, "text: " + kRli + "كتب قلم _" + kPdi},
      {"text: كتب help ", BidiText::kIsolate, "text: " + kRli + "كتب" + kPdi + " help _"},
      {"text: ", BidiText::kIsolate, "text: _"},
      {"text: كت", BidiText::kMarks, "text: " + kLrm + "كت_" + rlm + kLrm},
      {"text: كتب help ", BidiText::kMarks, "text: " + kLrm + "كتب" + kLrm + " help _"},
      {"text: كت", BidiText::kOff, "text: كت_"},
      {"text: help", BidiText::kVisual, "text: help_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BidiText::applyWithCursor(c.mode, c.line, "_"), c.expected)
        << c.line << " " << c.mode;
  }
  // In visual order the cursor comes first of the reversed run, then the
  // last letter typed (beh in its final form, U+FE90).
  std::string shown = BidiText::applyWithCursor(BidiText::kVisual, "text: كتب", "_");
  EXPECT_EQ(shown.substr(0, 7), "text: _") << shown;
  EXPECT_EQ(shown.substr(7, 3), "\xEF\xBA\x90") << shown;
  EXPECT_TRUE(BidiText::endsRightToLeft("a كتب  "));
  EXPECT_FALSE(BidiText::endsRightToLeft("كتب a"));
  EXPECT_FALSE(BidiText::endsRightToLeft(""));
}

TEST(BidiTextTest, VisualOrderReversesArabicRunsAndJoinsTheirLetters) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"hello (480)", "hello (480)"},
      // Kaf initial, teh medial, beh final, right to left.
      {"كتب", "\xEF\xBA\x90\xEF\xBA\x98\xEF\xBB\x9B"},  // U+FE90 U+FE98 U+FEDB
      // The score keeps its place after the word (unisolated, the algorithm
      // would take it into the word's run and put it left of the word).
      {"main:  1 كتب (440)", "main:  1 \xEF\xBA\x90\xEF\xBA\x98\xEF\xBB\x9B (440)"},
      {"كتب ٤٤٠", "\xD9\xA4\xD9\xA4\xD9\xA0 \xEF\xBA\x90\xEF\xBA\x98\xEF\xBB\x9B"},
      // Two words: the second stands left of the first (meem, lam, qaf).
      {"text: كتب قلم _",
       "text: \xEF\xBB\xA2\xEF\xBB\xA0\xEF\xBB\x97 \xEF\xBA\x90\xEF\xBA\x98\xEF\xBB\x9B _"},
      // Lam-alef becomes the one ligature U+FEFB, with no cell left over.
      {"لا", "\xEF\xBB\xBB"},
      // A letter that joins on one side only: alef after beh.
      {"با\t3", "\xEF\xBA\x8E\xEF\xBA\x91\t3"},  // U+FE8E U+FE91
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_TRUE(BidiText::visual(c.line, &out)) << c.line;
    EXPECT_EQ(out, c.expected) << c.line;
    EXPECT_EQ(BidiText::apply(BidiText::kVisual, c.line), c.expected) << c.line;
  }
  // Not UTF-8: refused, and apply writes the line as it is.
  std::string out = "unchanged";
  EXPECT_FALSE(BidiText::visual("كتب\xFF", &out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_EQ(BidiText::apply(BidiText::kVisual, "كتب\xFF"), "كتب\xFF");
}

// The environment a detection reads.
std::map<std::string, std::string> gEnvironment;
const char* fakeGetenv(const char* name) {
  auto it = gEnvironment.find(name);
  return it == gEnvironment.end() ? nullptr : it->second.c_str();
}

TEST(BidiTextTest, AutoModeFollowsWhatTheEnvironmentTellsOfTheTerminal) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool terminal;
    BidiText::Mode expected;
  };
  const Case cases[] = {
      {{}, false, BidiText::kOff},
      {{{"XTERM_VERSION", "XTerm(379)"}}, false, BidiText::kOff},  // a pipe is never changed
      {{}, true, BidiText::kIsolate},
      {{{"TERM", "xterm-256color"}}, true, BidiText::kIsolate},
      // mlterm draws the isolates as boxes: marks instead.
      {{{"MLTERM", "3.9.3"}}, true, BidiText::kMarks},
      {{{"KONSOLE_VERSION", "221203"}}, true, BidiText::kIsolate},
      {{{"VTE_VERSION", "7006"}}, true, BidiText::kIsolate},
      {{{"VTE_VERSION", "5202"}}, true, BidiText::kVisual},
      {{{"XTERM_VERSION", "XTerm(379)"}}, true, BidiText::kVisual},
      {{{"TERM", "linux"}}, true, BidiText::kVisual},
      {{{"KESTARIN_BIDI", "off"}, {"XTERM_VERSION", "XTerm(379)"}}, true, BidiText::kOff},
      {{{"KESTARIN_BIDI", "visual"}, {"MLTERM", "3.9.3"}}, true, BidiText::kVisual},
      {{{"KESTARIN_BIDI", "isolate"}, {"MLTERM", "3.9.3"}}, true, BidiText::kIsolate},
      {{{"KESTARIN_BIDI", "nonsense"}, {"TERM", "linux"}}, true, BidiText::kVisual},
  };
  for (const Case& c : cases) {
    gEnvironment = c.environment;
    EXPECT_EQ(BidiText::detect(c.terminal, fakeGetenv), c.expected)
        << (c.environment.empty() ? "(empty)" : c.environment.begin()->first) << " " << c.terminal;
  }
}

TEST(BidiTextTest, ParsesTheModeNames) {
  struct Case {
    const char* text;
    bool ok;
    BidiText::Mode mode;
    bool isAuto;
  };
  const Case cases[] = {
      {"off", true, BidiText::kOff, false},      {"isolate", true, BidiText::kIsolate, false},
      {"visual", true, BidiText::kVisual, false}, {"auto", true, BidiText::kIsolate, true},
      {"marks", true, BidiText::kMarks, false},
      {"", false, BidiText::kOff, false},        {"Visual", false, BidiText::kOff, false},
  };
  for (const Case& c : cases) {
    BidiText::Mode mode = BidiText::kOff;
    bool isAuto = false;
    EXPECT_EQ(BidiText::parseMode(c.text, &mode, &isAuto), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(mode, c.mode) << c.text;
      EXPECT_EQ(isAuto, c.isAuto) << c.text;
    }
  }
}

}  // namespace
