// The context commands of the kestarin tool, run as child processes: learn
// (from a file and from standard input), next (with and without a typed
// beginning, nearby keys, recency), the interactive mode with --context,
// and the errors for texts and databases that cannot be used.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "support/TempDir.h"
#include "tools/WordTokenizer.h"

namespace {

using kestarin_test::PtySession;
using kestarin_test::runTool;
using kestarin_test::ToolResult;

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int lines(const std::string& text) { return (int)std::count(text.begin(), text.end(), '\n'); }

class ContextCommandsTest : public ::testing::Test {
 protected:
  std::string db() const { return dir_.file("pairs.db"); }
  // Learns text at the given recency stamp; returns standard output.
  std::string learn(const std::string& text, int recency) {
    ToolResult run = runTool({"learn", db(), "-", "--recency", std::to_string(recency)}, text);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
  }
  kestarin_test::TempDir dir_;
};

TEST_F(ContextCommandsTest, LearnCountsThePairsOfATextAndNextProposesTheFollowers) {
  std::string summary = learn("أنا أحب القراءة. أنا أحبُّ الكتابة، أنا أكتب", 10);
  EXPECT_EQ(summary.rfind(db() + ": learned 7 word pairs (6 different) from 8 words in ", 0), 0u)
      << summary;
  EXPECT_EQ(lines(summary), 1);

  // Both pairs were learned at the current stamp: (1000 + frequency) x 2;
  // without a typed beginning no factor applies.
  EXPECT_EQ(runTool({"next", db(), "أنا", "--recency", "10"}).out, "أحب\t2004\nأكتب\t2002\n");
  // Typed letters that agree with the word double the score once each; hah
  // beside kaf on the layout brings أحب in with one agreeing letter.
  EXPECT_EQ(runTool({"next", db(), "أنا", "أك", "--recency", "10"}).out,
            "أكتب\t8008\nأحب\t4008\n");
  // Meem typed, with kaf and hah among its neighbours: both found, each
  // agreeing in its first letter only.
  EXPECT_EQ(runTool({"next", db(), "أنا", "أم", "--recency", "10"}).out,
            "أحب\t4008\nأكتب\t4004\n");
  EXPECT_EQ(runTool({"next", db(), "أنا", "أم", "--recency", "10", "--no-neighbours"}).out, "");
  // Two stamps later the recency term is 1000 / 2.
  EXPECT_EQ(runTool({"next", db(), "أنا", "--recency", "12", "--max", "1"}).out, "أحب\t1004\n");
  EXPECT_EQ(runTool({"next", db(), "كلمة", "--recency", "10"}).out, "");
}

TEST_F(ContextCommandsTest, LearningAgainAddsToTheStoredPairs) {
  learn("Hello world", 3);
  learn("hello World. HELLO there", 4);
  // hello;world twice (case folded), stamped 4; hello;there once.
  EXPECT_EQ(runTool({"next", db(), "Hello", "--recency", "4"}).out, "world\t2004\nthere\t2002\n");
  EXPECT_EQ(runTool({"next", db(), "hello", "th", "--recency", "4"}).out, "there\t8008\n");
}

TEST_F(ContextCommandsTest, LearnReadsAFileOrStandardInput) {
  writeText(dir_.file("text.txt"), "one two\nthree\n");
  ToolResult run = runTool({"learn", db(), dir_.file("text.txt"), "--recency", "1"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind(db() + ": learned 2 word pairs (2 different) from 3 words", 0), 0u);
  run = runTool({"learn", db(), "--recency", "1"}, "three four");
  EXPECT_EQ(run.out.rfind(db() + ": learned 1 word pairs (1 different) from 2 words", 0), 0u);
  EXPECT_EQ(runTool({"next", db(), "three", "--recency", "1"}).out, "four\t2002\n");
  EXPECT_EQ(runTool({"next", db(), "two", "--recency", "1"}).out, "three\t2002\n");
}

TEST_F(ContextCommandsTest, WordsTheDictionaryCannotStoreBreakTheChain) {
  ToolResult run = runTool({"learn", db(), "-", "--recency", "1"}, "un café noir et très bon");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("learned 1 word pairs (1 different) from 6 words"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("; 2 of them skipped (letters the context dictionary cannot store)"),
            std::string::npos);
  EXPECT_EQ(runTool({"next", db(), "noir", "--recency", "1"}).out, "et\t2002\n");
  EXPECT_EQ(runTool({"next", db(), "un", "--recency", "1"}).out, "");
  EXPECT_EQ(runTool({"next", db(), "et", "--recency", "1"}).out, "");
}

// Learning the bundled sample text: for a few previous words, the words
// proposed are exactly those that follow them in the text.
TEST_F(ContextCommandsTest, NextProposesExactlyTheFollowersInTheSampleText) {
  std::string path = std::string(KESTARIN_SOURCE_DIR) + "/data/ar/sample-text.txt";
  ToolResult run = runTool({"learn", db(), path, "--recency", "20"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  kestarinconime::WordTokenizer tokenizer(text.data(), text.size());
  std::map<std::string, std::map<std::string, int>> followers;
  std::string previous;
  std::string word;
  kestarinconime::WordTokenizer::Script script;
  while (tokenizer.next(&word, &script)) {
    if (!previous.empty()) followers[previous][word]++;
    previous = word;
  }
  int checked = 0;
  for (const char* prev : {"في", "حقوق", "لكل", "أن", "الإنسان"}) {
    ASSERT_TRUE(followers.count(prev)) << prev;
    ToolResult next = runTool({"next", db(), prev, "--recency", "20", "--max", "127"});
    EXPECT_EQ(next.exitCode, 0);
    // Every pair has the current stamp: score (1000 + frequency) x 2.
    std::map<std::string, int> got;
    std::istringstream out(next.out);
    std::string line;
    while (std::getline(out, line)) {
      size_t tab = line.find('\t');
      got[line.substr(0, tab)] = atoi(line.c_str() + tab + 1);
    }
    std::map<std::string, int> expected;
    for (const auto& f : followers[prev]) expected[f.first] = (1000 + f.second) * 2;
    EXPECT_EQ(got, expected) << prev;
    checked++;
  }
  EXPECT_EQ(checked, 5);
}

TEST_F(ContextCommandsTest, DatabasesAndTextsThatCannotBeUsed) {
  std::string missing = dir_.file("missing");
  writeText(dir_.file("notadb"), "this is a text file, not a database\n");
  std::string empty = dir_.file("empty.db");
  ASSERT_EQ(runTool({"learn", dir_.file("other.db"), "-"}, "a b").exitCode, 0);  // a real one
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // empty: only one line is checked
  };
  const Case cases[] = {
      {{"learn", db(), missing}, 1, "kestarin: cannot open " + missing + ": No such file or directory\n"},
      {{"learn", dir_.path(), "-"}, 1, "kestarin: cannot open database " + dir_.path() + ": it is a directory\n"},
      {{"learn", dir_.file("notadb"), "-"}, 1, "kestarin: " + dir_.file("notadb") + " is not a database\n"},
      {{"learn", dir_.file("no/such/dir.db"), "-"}, 1, ""},
      {{"next", missing, "a"}, 1, "kestarin: cannot open database " + missing + ": No such file or directory\n"},
      {{"next", dir_.file("notadb"), "a"}, 1, "kestarin: " + dir_.file("notadb") + " is not a database\n"},
      {{"learn"}, 2, "kestarin learn: no database given (usage: kestarin learn DB [TEXTFILE|-])\n"},
      {{"learn", db(), "a", "b"}, 2, ""},
      {{"learn", db(), "--recency", "x"}, 2, ""},
      {{"learn", db(), "--recency", "40000"}, 2, ""},
      {{"learn", db(), "--frobnicate"}, 2, ""},
      {{"next", db()}, 2, ""},
      {{"next", db(), "a", "b", "c"}, 2, ""},
      {{"next", db(), "a", "--max", "0"}, 2, ""},
      {{"next", db(), "a", "-n", "1=b"}, 2, ""},
      {{"type", "x.dict", "--context"}, 2, ""},
  };
  for (const Case& c : cases) {
    ToolResult run = runTool(c.args, "");
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(run.exitCode, c.exitCode) << shown;
    EXPECT_EQ(lines(run.err), 1) << shown << ": " << run.err;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err) << shown;
    }
  }
  // An SQLite database without the word-pair table has nothing to propose.
  ASSERT_EQ(system(("sqlite3 " + empty + " 'CREATE TABLE t(x)'").c_str()), 0);
  ToolResult run = runTool({"next", empty, "a"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestarin: " + empty + " holds no learned word pairs (no wordpairs table)\n");
}

TEST_F(ContextCommandsTest, ContextCommandsHaveHelp) {
  for (const char* command : {"learn", "next"}) {
    ToolResult run = runTool({command, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind(std::string("usage: kestarin ") + command + " ", 0), 0u) << run.out;
  }
}

TEST_F(ContextCommandsTest, TypeLearnsCommittedPairsAndShowsNextWords) {
  std::string list = dir_.file("words.tsv");
  std::string image = dir_.file("words.dict");
  writeText(list, "كتاب\t120\nكتب\t110\nقلم\t60\n");
  ASSERT_EQ(runTool({"makedict", list, "-o", image}).exitCode, 0);

  PtySession session;
  ASSERT_TRUE(session.start({"type", image, "--context", db(), "--recency", "5"}));
  ASSERT_TRUE(session.waitFor("learned: 0 word pairs")) << session.output();
  session.send("كتب\r");
  ASSERT_TRUE(session.waitFor("text: كتب _")) << session.output();
  session.send("قلم\r");
  ASSERT_TRUE(session.waitFor("learned: 1 word pairs")) << session.output();
  session.send("كتب ");
  ASSERT_TRUE(session.waitFor("text: كتب قلم كتب _")) << session.output();
  // Nothing typed yet: the word learned after كتب is proposed, numbered
  // after the (empty) main row, and a digit commits it.
  ASSERT_TRUE(session.waitFor("next:  1 قلم (2002)")) << session.output();
  session.send("1");
  ASSERT_TRUE(session.waitFor("text: كتب قلم كتب قلم _")) << session.output();
  ASSERT_TRUE(session.waitFor("learned: 3 word pairs")) << session.output();
  session.send("\x1b");
  EXPECT_EQ(session.wait(), 0);
  EXPECT_NE(session.output().find("4 words committed, 3 word pairs learned into " + db()),
            std::string::npos)
      << session.output();

  // The pairs are in the database: كتب;قلم twice, قلم;كتب once.
  EXPECT_EQ(runTool({"next", db(), "كتب", "--recency", "5"}).out, "قلم\t2004\n");
  EXPECT_EQ(runTool({"next", db(), "قلم", "--recency", "5"}).out, "كتب\t2002\n");
}

// The tool's recency stamps come from time(); built with the flags of the
// tool, a 32-bit build must have a time_t that goes on past January 2038.
TEST(ContextCommandsClockTest, TheToolsTimeIsSixtyFourBitsWide) {
  EXPECT_GE(sizeof(time_t), 8u);
}

}  // namespace
