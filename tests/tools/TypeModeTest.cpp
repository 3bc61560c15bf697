// The interactive mode, `kestarin type`, driven through a pseudo-terminal
// as a user would: keys in, screens out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ToolProcess.h"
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
    std::string list = dir_.file("words.tsv");
    image_ = dir_.file("words.dict");
    std::ofstream(list, std::ios::binary) << "كتاب\t120\nكتب\t110\nكتابة\t90\nhello\t50\nhelp\t40\n";
    ToolResult made = runTool({"makedict", list, "-o", image_});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  kestarin_test::TempDir dir_;
  std::string image_;
};

TEST_F(TypeModeTest, SuggestionsFollowEveryKeyAndEnterCommits) {
  PtySession session;
  ASSERT_TRUE(session.start({"type", image_}));
  ASSERT_TRUE(session.waitFor("Escape quits")) << session.output();
  ASSERT_TRUE(session.waitFor("main:  -")) << session.output();  // nothing typed yet

  // The pseudo-terminal is none the tool knows: Arabic runs are isolated.
  session.send("ك");
  ASSERT_TRUE(session.waitFor("text: " + isolated("ك") + "_")) << session.output();
  session.send("ت");
  ASSERT_TRUE(session.waitFor("text: " + isolated("كت") + "_")) << session.output();
  EXPECT_TRUE(session.waitFor("main:  1 " + isolated("كتاب") + " (480)  2 " + isolated("كتب") +
                              " (440)  3 " + isolated("كتابة") + " (360)"))
      << session.output();

  // Backspace takes the last letter back and the suggestions with it.
  session.send(kBackspace);
  ASSERT_TRUE(session.waitFor("text: " + isolated("ك") + "_")) << session.output();
  session.send("تب\r");
  ASSERT_TRUE(session.waitFor("text: " + isolated("كتب") + " _")) << session.output();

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
  ASSERT_TRUE(session.start({"type", image_}));
  ASSERT_TRUE(session.waitFor("Escape quits"));
  session.send("\x03");
  EXPECT_EQ(session.wait(), 0);
  EXPECT_NE(session.output().find("0 words committed"), std::string::npos);
}

TEST_F(TypeModeTest, RefusesInputThatIsNoTerminal) {
  ToolResult run = runTool({"type", image_}, "كتب\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestarin: standard input is not a terminal\n");
}

TEST_F(TypeModeTest, MissingImageIsReportedBeforeTheTerminalChanges) {
  PtySession session;
  ASSERT_TRUE(session.start({"type", dir_.file("none.dict")}));
  EXPECT_EQ(session.wait(), 1);
  EXPECT_NE(session.output().find("kestarin: cannot open " + dir_.file("none.dict")),
            std::string::npos);
}

// The long jobs draw a progress bar on a terminal (and nothing on a pipe,
// see KestarinCommandsTest); the bar is erased before the summary.
TEST_F(TypeModeTest, LongJobsShowAProgressBarOnATerminal) {
  const std::string data = std::string(KESTARIN_SOURCE_DIR) + "/data/";
  PtySession makedict;
  ASSERT_TRUE(makedict.start({"makedict", data + "ar/words.tsv", "-o", dir_.file("ar.dict")}));
  EXPECT_TRUE(makedict.waitFor("reading words [")) << makedict.output();
  EXPECT_TRUE(makedict.waitFor("100%")) << makedict.output();
  EXPECT_TRUE(makedict.waitFor("\r\x1b[K")) << makedict.output();
  EXPECT_TRUE(makedict.waitFor(dir_.file("ar.dict") + ": 75887 words")) << makedict.output();
  EXPECT_EQ(makedict.wait(), 0);

  PtySession learn;
  ASSERT_TRUE(learn.start({"learn", dir_.file("c.db"), data + "ar/sample-text.txt"}));
  EXPECT_TRUE(learn.waitFor("learning [")) << learn.output();
  // 366 words in 16 lines, sentences ended by full stops and Arabic commas.
  EXPECT_TRUE(learn.waitFor("learned 339 word pairs")) << learn.output();
  EXPECT_EQ(learn.wait(), 0);
}

}  // namespace
