// SPDX-License-Identifier: Apache-2.0
// The interactive mode, `kestarin type`, driven through a pseudo-terminal
// as a user would: keys in, screens out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "tools/BidiText.h"
#include "support/TempDir.h"

namespace {

using kestarin_test::isolated;
using kestarin_test::PtySession;
using kestarin_test::runTool;
using kestarin_test::ToolResult;

const char kBackspace[] = "\x7f";
const char kEscape[] = "\x1b";

class TypeModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string list = m_dir.file("words.tsv");
    m_image = m_dir.file("words.dict");
    std::ofstream(list, std::ios::binary)
        << "كتاب\t120\nكتب\t110\nكتابة\t90\nhello\t50\nhelp\t40\n";
    ToolResult made = runTool({"makedict", list, "-o", m_image});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  kestarin_test::TempDir m_dir;
  std::string m_image;
};

TEST_F(TypeModeTest, SuggestionsFollowEveryKeyAndEnterCommits) {
  PtySession session;
  ASSERT_TRUE(session.start({"type", m_image}));
  ASSERT_TRUE(session.waitFor("Escape quits")) << session.output();
  ASSERT_TRUE(session.waitFor("main:  -")) << session.output();  // nothing typed yet

  // The pseudo-terminal is none the tool knows: Arabic runs are isolated.
  session.send("ك");
  ASSERT_TRUE(session.waitFor("text: " + isolated("ك_"))) << session.output();
  session.send("ت");
  ASSERT_TRUE(session.waitFor("text: " + isolated("كت_"))) << session.output();
  EXPECT_TRUE(session.waitFor("main:  1 " + isolated("كتاب") + " (480)  2 " + isolated("كتب") +
                              " (440)  3 " + isolated("كتابة") + " (360)"))
      << session.output();

  // Backspace takes the last letter back and the suggestions with it.
  session.send(kBackspace);
  ASSERT_TRUE(session.waitFor("text: " + isolated("ك_"))) << session.output();
  session.send("تب\r");
  ASSERT_TRUE(session.waitFor("text: " + isolated("كتب _"))) << session.output();

  // A digit commits that suggestion; an arrow key changes nothing.
  session.send("hel");
  ASSERT_TRUE(session.waitFor("main:  1 hello (400)  2 help (320)")) << session.output();
  session.send("\x1b[A");
  session.send("2");
  ASSERT_TRUE(session.waitFor("text: " + isolated("كتب") + " help _")) << session.output();

  session.send(kEscape);
  EXPECT_EQ(session.wait(), 0);
  EXPECT_NE(session.output().find("2 words committed"), std::string::npos) << session.output();
}

TEST_F(TypeModeTest, CtrlCQuitsToo) {
  PtySession session;
  ASSERT_TRUE(session.start({"type", m_image}));
  ASSERT_TRUE(session.waitFor("Escape quits"));
  session.send("\x03");
  EXPECT_EQ(session.wait(), 0);
  EXPECT_NE(session.output().find("0 words committed"), std::string::npos);
}

TEST_F(TypeModeTest, RefusesInputThatIsNoTerminal) {
  ToolResult run = runTool({"type", m_image}, "كتب\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestarin: standard input is not a terminal\n");
}

TEST_F(TypeModeTest, MissingImageIsReportedBeforeTheTerminalChanges) {
  PtySession session;
  ASSERT_TRUE(session.start({"type", m_dir.file("none.dict")}));
  EXPECT_EQ(session.wait(), 1);
  EXPECT_NE(session.output().find("kestarin: cannot open " + m_dir.file("none.dict")),
            std::string::npos);
}

// The long jobs draw a progress bar on a terminal (and nothing on a pipe,
// see KestarinCommandsTest); the bar is erased before the summary.
TEST_F(TypeModeTest, LongJobsShowAProgressBarOnATerminal) {
  const std::string data = std::string(KESTARIN_SOURCE_DIR) + "/data/";
  PtySession makedict;
  ASSERT_TRUE(makedict.start({"makedict", data + "ar/words.tsv", "-o", m_dir.file("ar.dict")}));
  EXPECT_TRUE(makedict.waitFor("reading words [")) << makedict.output();
  EXPECT_TRUE(makedict.waitFor("100%")) << makedict.output();
  EXPECT_TRUE(makedict.waitFor("\r\x1b[K")) << makedict.output();
  EXPECT_TRUE(makedict.waitFor(m_dir.file("ar.dict") + ": 300000 words")) << makedict.output();
  EXPECT_EQ(makedict.wait(), 0);

  PtySession learn;
  ASSERT_TRUE(learn.start({"learn", m_dir.file("c.db"), data + "ar/sample-text.txt"}));
  EXPECT_TRUE(learn.waitFor("learning [")) << learn.output();
  // 366 words in 16 lines, sentences ended by full stops and Arabic commas.
  EXPECT_TRUE(learn.waitFor("learned 339 word pairs")) << learn.output();
  EXPECT_EQ(learn.wait(), 0);
}

// The screen in each bidi mode: isolates by default, marks on mlterm,
// FriBidi's visual order where the terminal is xterm (no bidi) or --bidi
// visual asks for it, the plain logical text with --bidi off; the option
// wins over the terminal.
TEST_F(TypeModeTest, ArabicIsWrittenInTheModeOfTheTerminal) {
  using kestarinconime::BidiText;
  const std::string row = "main:  1 كتاب (480)  2 كتب (440)  3 كتابة (360)";
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> environment;
    BidiText::Mode mode;
  };
  const Case cases[] = {
      {{}, {}, BidiText::kIsolate},
      {{}, {"MLTERM=3.9.3"}, BidiText::kMarks},
      {{}, {"XTERM_VERSION=XTerm(379)"}, BidiText::kVisual},
      {{"--bidi", "visual"}, {}, BidiText::kVisual},
      {{"--bidi=isolate"}, {"XTERM_VERSION=XTerm(379)"}, BidiText::kIsolate},
      {{"--bidi", "off"}, {"MLTERM=3.9.3"}, BidiText::kOff},
      {{"--bidi", "marks"}, {}, BidiText::kMarks},
      {{}, {"KESTARIN_BIDI=off"}, BidiText::kOff},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"type", m_image};
    args.insert(args.end(), c.options.begin(), c.options.end());
    PtySession session;
    ASSERT_TRUE(session.start(args, c.environment));
    ASSERT_TRUE(session.waitFor("Escape quits")) << session.output();
    session.send("كت");
    EXPECT_TRUE(session.waitFor(BidiText::apply(c.mode, row))) << c.mode << session.output();
    session.send("ب\r");
    EXPECT_TRUE(session.waitFor(BidiText::applyWithCursor(c.mode, "text: كتب ", "_")))
        << c.mode << session.output();
    session.send(kEscape);
    EXPECT_EQ(session.wait(), 0);
  }
  // The visual rows hold no Arabic in logical order and no isolate.
  EXPECT_EQ(BidiText::apply(BidiText::kVisual, row).find("كتاب"), std::string::npos);
  EXPECT_EQ(BidiText::apply(BidiText::kVisual, row).find("\xE2\x81\xA7"), std::string::npos);
}

TEST_F(TypeModeTest, TheHeaderFitsEightyColumns) {
  PtySession session;
  ASSERT_TRUE(session.start({"type", m_image}));
  ASSERT_TRUE(session.waitFor("Escape quits\r\n")) << session.output();
  session.send(kEscape);
  EXPECT_EQ(session.wait(), 0);
  const std::string& out = session.output();
  size_t start = out.find("kestarin type:");
  ASSERT_NE(start, std::string::npos);
  std::string header = out.substr(start, out.find("\r\n", start) - start);
  EXPECT_LE(header.size(), 80u) << header;  // ASCII: one column a byte
  EXPECT_NE(header.find("Enter"), std::string::npos);
  EXPECT_NE(header.find("1-9"), std::string::npos);
  EXPECT_NE(header.find("Backspace"), std::string::npos);
}

// On a narrow terminal the header and the rows of suggestions wrap before
// the last column, a continued row indented under the first suggestion.
TEST_F(TypeModeTest, TheScreenWrapsToTheTerminalsWidth) {
  PtySession session;
  ASSERT_TRUE(session.start({"type", m_image, "--bidi", "off"}, {}, 40));
  ASSERT_TRUE(session.waitFor("Escape quits\r\n")) << session.output();
  session.send("كت");
  EXPECT_TRUE(session.waitFor("main:  1 كتاب (480)  2 كتب (440)\r\n       3 كتابة (360)\r\n"))
      << session.output();
  session.send(kEscape);
  EXPECT_EQ(session.wait(), 0);
  const std::string& out = session.output();
  size_t start = out.find("kestarin type:");
  ASSERT_NE(start, std::string::npos);
  size_t end = out.find("Escape quits", start);
  ASSERT_NE(end, std::string::npos);
  std::istringstream header(out.substr(start, end + 12 - start));
  int lines = 0;
  for (std::string line; std::getline(header, line); lines++) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 39u) << line;  // ASCII: one column a byte
  }
  EXPECT_EQ(lines, 3);
}

// The printed lists on a terminal get the isolates (the marks on mlterm);
// on a pipe they stay plain unless --bidi asks.
TEST_F(TypeModeTest, PrintedListsUseTheModeOnATerminalOnly) {
  using kestarinconime::BidiText;
  PtySession session;
  ASSERT_TRUE(session.start({"suggest", m_image, "كت"}));
  EXPECT_TRUE(session.waitFor(isolated("كت") + "\t(typed, not in the dictionary)\r\n" +
                              isolated("كتاب") + "\t480\r\n"))
      << session.output();
  EXPECT_EQ(session.wait(), 0);
  // On mlterm, marks, and the tabs as spaces to the next stop of 8 drawn
  // cells (mlterm would count the marks).
  const std::string lrm = "\xE2\x80\x8E";
  PtySession onMlterm;
  ASSERT_TRUE(onMlterm.start({"suggest", m_image, "كت"}, {"MLTERM=3.9.0"}));
  EXPECT_TRUE(onMlterm.waitFor(lrm + "كت" + lrm + "      (typed, not in the dictionary)\r\n" + lrm +
                               "كتاب" + lrm + "    480\r\n"))
      << onMlterm.output();
  EXPECT_EQ(onMlterm.wait(), 0);
  EXPECT_EQ(runTool({"suggest", m_image, "كت", "--max", "1"}).out,
            "كت\t(typed, not in the dictionary)\nكتاب\t480\n");
  EXPECT_EQ(runTool({"suggest", m_image, "كت", "--max", "1", "--bidi", "visual"}).out,
            BidiText::apply(BidiText::kVisual, "كت\t(typed, not in the dictionary)") + "\n" +
                BidiText::apply(BidiText::kVisual, "كتاب\t480") + "\n");
  EXPECT_EQ(runTool({"dump", m_image, "--bidi", "isolate"}).out.substr(0, isolated("كتاب").size()),
            isolated("كتاب"));
  ToolResult bad = runTool({"dump", m_image, "--bidi", "sideways"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err,
            "kestarin dump: --bidi takes auto, isolate, marks, visual or off, not sideways (usage: "
            "kestarin dump IMAGE)\n");
}

}  // namespace
