// SPDX-License-Identifier: Apache-2.0
// The context commands of the kestarin tool, run as child processes: learn
// (from a file and from standard input), next (with and without a typed
// beginning, nearby keys, recency), the interactive mode with --context,
// and the errors for texts and databases that cannot be used.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "support/TempDir.h"
#include "tools/WordTokenizer.h"

namespace {

using kestarin_test::isolated;
using kestarin_test::PtySession;
using kestarin_test::runTool;
using kestarin_test::ToolResult;

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int lines(const std::string& text) { return (int)std::count(text.begin(), text.end(), '\n'); }

class ContextCommandsTest : public ::testing::Test {
 protected:
  std::string db() const { return m_dir.file("pairs.db"); }
  // Learns text at the given recency stamp; returns standard output.
  std::string learn(const std::string& text, int recency) {
    ToolResult run = runTool({"learn", db(), "-", "--recency", std::to_string(recency)}, text);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
  }
  kestarin_test::TempDir m_dir;
};

TEST_F(ContextCommandsTest, LearnCountsThePairsOfATextAndNextProposesTheFollowers) {
  std::string summary = learn("أنا أحب القراءة. أنا أحبُّ الكتابة، أنا أكتب", 10);
  // The full stop and the Arabic comma end the chain: أحب;القراءة,
  // أحب;الكتابة and أنا;أحب twice, أنا;أكتب.
  EXPECT_EQ(summary.rfind(db() + ": learned 5 word pairs (4 different) from 8 words in ", 0), 0u)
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
  writeText(m_dir.file("text.txt"), "one two\nthree\n");
  ToolResult run = runTool({"learn", db(), m_dir.file("text.txt"), "--recency", "1"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The line end parts two from three.
  EXPECT_EQ(run.out.rfind(db() + ": learned 1 word pair (1 different) from 3 words", 0), 0u)
      << run.out;
  run = runTool({"learn", db(), "--recency", "1"}, "three four");
  EXPECT_EQ(run.out.rfind(db() + ": learned 1 word pair (1 different) from 2 words", 0), 0u)
      << run.out;
  EXPECT_EQ(run.err, "");  // standard input is no terminal here: no notice
  EXPECT_EQ(runTool({"next", db(), "three", "--recency", "1"}).out, "four\t2002\n");
  EXPECT_EQ(runTool({"next", db(), "one", "--recency", "1"}).out, "two\t2002\n");
  EXPECT_EQ(runTool({"next", db(), "two", "--recency", "1"}).out, "");
}

TEST_F(ContextCommandsTest, WordsTheDictionaryCannotStoreBreakTheChain) {
  ToolResult run = runTool({"learn", db(), "-", "--recency", "1"}, "un café noir et très bon");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("learned 1 word pair (1 different) from 6 words"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("; 2 words skipped, with letters the context dictionary cannot hold "
                         "(café très)\n"),
            std::string::npos) << run.out;
  EXPECT_EQ(runTool({"next", db(), "noir", "--recency", "1"}).out, "et\t2002\n");
  EXPECT_EQ(runTool({"next", db(), "un", "--recency", "1"}).out, "");
  EXPECT_EQ(runTool({"next", db(), "et", "--recency", "1"}).out, "");
}

// A word longer than 128 units (here 200,000) is not learned and ends the
// chain like a word outside the alphabet; the summary counts it apart. A
// word of 128 units is still learned (as a previous word here: the tool's
// result slots are narrower than that).
TEST_F(ContextCommandsTest, WordsLongerThan128UnitsAreSkippedAndCounted) {
  const std::string huge(200000, 'a');
  ToolResult run = runTool({"learn", db(), "-", "--recency", "1"},
                           "x y" + huge + " z " + std::string(128, 'b') + " w");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("learned 2 word pairs (2 different) from 5 words"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("; 1 word skipped, longer than 128 units\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(runTool({"next", db(), "x", "--recency", "1"}).out, "");
  EXPECT_EQ(runTool({"next", db(), std::string(128, 'b'), "--recency", "1"}).out, "w\t2002\n");
}

// Learning the bundled sample text: for a few previous words, the words
// proposed are exactly those that follow them in the text.
TEST_F(ContextCommandsTest, LearnRefusesTextThatIsNotUtf8AndLearnsNothing) {
  struct Case {
    std::string text;
    long offset;
  };
  const Case cases[] = {
      {"\xFF", 0},
      {"one two \xC3", 8},                  // cut in the middle of a sequence
      {"أنا \xC0\xAF", 7},                 // an overlong "/"
      {"ok \xED\xA0\x80 no", 3},          // a surrogate written as UTF-8
      {"a b\nc d\n\xF4\x90\x80\x80", 8},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    ToolResult run = runTool({"learn", db(), "-", "--recency", "1"}, c.text);
    EXPECT_EQ(run.exitCode, 1) << c.offset;
    EXPECT_EQ(run.err, "kestarin: standard input: not valid UTF-8 at byte " +
                           std::to_string(c.offset) + "; nothing learned\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::ifstream(db()).good()) << "no database is created";
  }
  // A file is named, and an existing database keeps what it had.
  learn("one two", 1);
  writeText(m_dir.file("bad.txt"), "two three \xFE");
  ToolResult run = runTool({"learn", db(), m_dir.file("bad.txt"), "--recency", "1"});
  EXPECT_EQ(run.err, "kestarin: " + m_dir.file("bad.txt") +
                         ": not valid UTF-8 at byte 10; nothing learned\n");
  EXPECT_EQ(runTool({"next", db(), "two", "--recency", "1"}).out, "");
  EXPECT_EQ(runTool({"next", db(), "one", "--recency", "1"}).out, "two\t2002\n");
}

TEST_F(ContextCommandsTest, PairsDoNotCrossSentencePunctuationOrLineEnds) {
  struct Case {
    const char* separator;
    bool pairs;
  };
  const Case cases[] = {
      {". ", false}, {"! ", false}, {"? ", false}, {"\xD8\x9F ", false} /* ؟ */,
      {"\xD8\x8C ", false} /* ، */, {"\xD8\x9B ", false} /* ؛ */, {"\n", false},
      {"\r\n", false}, {"...", false}, {" ", true}, {" - ", true}, {" \xC2\xAB", true} /* « */,
  };
  int recency = 1;
  for (const Case& c : cases) {
    recency++;
    std::string summary = learn(std::string("alpha") + c.separator + "beta gamma", recency);
    // beta;gamma always; alpha;beta only without a break between them.
    EXPECT_NE(summary.find(c.pairs ? "learned 2 word pairs" : "learned 1 word pair "),
              std::string::npos)
        << c.separator << summary;
    std::string next = runTool({"next", db(), "alpha", "--recency", std::to_string(recency)}).out;
    EXPECT_EQ(next, c.pairs ? "beta\t2002\n" : "") << c.separator;
    std::remove(db().c_str());
  }
}

TEST_F(ContextCommandsTest, AWordWithLettersTheDictionaryCannotHoldIsKeptWholeAndReported) {
  // Keheh (U+06A9) and gaf (U+06AF) are Persian letters outside the 37:
  // the words are skipped whole, not cut into تاب or the like.
  ToolResult run = runTool({"learn", db(), "-", "--recency", "1"},
                           "هذا \xDA\xA9تاب جميل. وهذا \xDA\xAF\xDA\xAFل كبير. وهذا کتاب جميل");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("learned 0 word pairs (0 different) from 9 words"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("; 3 words skipped, with letters the context dictionary cannot hold "
                         "(\xDA\xA9تاب \xDA\xAF\xDA\xAFل)\n"),
            std::string::npos)
      << run.out;
  for (const char* word : {"هذا", "تاب", "جميل", "ل", "وهذا"}) {
    EXPECT_EQ(runTool({"next", db(), word, "--recency", "1"}).out, "") << word;
  }
}

TEST_F(ContextCommandsTest, LearnOnATerminalSaysItReadsStandardInput) {
  PtySession session;
  ASSERT_TRUE(session.start({"learn", db(), "--recency", "1"}));
  EXPECT_TRUE(
      session.waitFor("kestarin learn: reading the text from standard input (end it with Ctrl-D)"))
      << session.output();
  session.send("one two\n\x04");
  EXPECT_TRUE(session.waitFor("learned 1 word pair (1 different) from 2 words"))
      << session.output();
  EXPECT_EQ(session.wait(), 0);
}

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
  bool sentenceBreak = false;
  while (tokenizer.nextInText(&word, &script, &sentenceBreak)) {
    if (sentenceBreak) previous.clear();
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
  std::string missing = m_dir.file("missing");
  writeText(m_dir.file("notadb"), "this is a text file, not a database\n");
  std::string empty = m_dir.file("empty.db");
  ASSERT_EQ(runTool({"learn", m_dir.file("other.db"), "-"}, "a b").exitCode, 0);  // a real one
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // empty: only one line is checked
  };
  const Case cases[] = {
      {{"learn", db(), missing},
       1,
       "kestarin: cannot open " + missing + ": No such file or directory\n"},
      {{"learn", m_dir.path(), "-"},
       1,
       "kestarin: cannot open database " + m_dir.path() + ": it is a directory\n"},
      {{"learn", m_dir.file("notadb"), "-"},
       1,
       "kestarin: " + m_dir.file("notadb") + " is not a database\n"},
      {{"learn", m_dir.file("no/such/dir.db"), "-"}, 1, ""},
      {{"next", missing, "a"},
       1,
       "kestarin: cannot open database " + missing + ": No such file or directory\n"},
      {{"next", m_dir.file("notadb"), "a"},
       1,
       "kestarin: " + m_dir.file("notadb") + " is not a database\n"},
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
  std::string list = m_dir.file("words.tsv");
  std::string image = m_dir.file("words.dict");
  writeText(list, "كتاب\t120\nكتب\t110\nقلم\t60\n");
  ASSERT_EQ(runTool({"makedict", list, "-o", image}).exitCode, 0);

  PtySession session;
  ASSERT_TRUE(session.start({"type", image, "--context", db(), "--recency", "5"}));
  ASSERT_TRUE(session.waitFor("learned: 0 word pairs")) << session.output();
  session.send("كتب\r");
  // Each Arabic run between isolates: the words of the text are one run.
  ASSERT_TRUE(session.waitFor("text: " + isolated("كتب _"))) << session.output();
  session.send("قلم\r");
  ASSERT_TRUE(session.waitFor("learned: 1 word pair\r")) << session.output();
  session.send("كتب ");
  ASSERT_TRUE(session.waitFor("text: " + isolated("كتب قلم كتب _"))) << session.output();
  // Nothing typed yet: the word learned after كتب is proposed, numbered
  // after the (empty) main row, and a digit commits it.
  ASSERT_TRUE(session.waitFor("next:  1 " + isolated("قلم") + " (2002)")) << session.output();
  session.send("1");
  ASSERT_TRUE(session.waitFor("text: " + isolated("كتب قلم كتب قلم _"))) << session.output();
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

// With --strip the typing session serves the keys: one strip row, words
// learned through the session, the sentence's first word offered again
// before the first letter of the next sentence.
TEST_F(ContextCommandsTest, TypeWithStripUsesTheTypingSession) {
  std::string list = m_dir.file("words.tsv");
  std::string image = m_dir.file("words.dict");
  writeText(list, "كتاب\t120\nكتب\t110\nقلم\t60\n");
  ASSERT_EQ(runTool({"makedict", list, "-o", image}).exitCode, 0);
  EXPECT_EQ(runTool({"type", image, "--strip"}).exitCode, 2);

  PtySession session;
  ASSERT_TRUE(session.start(
      {"type", image, "--strip", "--context", db(), "--recency", "5", "--bidi", "off"}));
  ASSERT_TRUE(session.waitFor("learned: 0 words")) << session.output();
  session.send("قل");
  ASSERT_TRUE(session.waitFor("strip:  1 قلم (")) << session.output();
  session.send("م\r");
  ASSERT_TRUE(session.waitFor("learned: 1 word\r")) << session.output();
  // A sentence start: the word learned there first, then the image's most
  // frequent words.
  EXPECT_TRUE(std::regex_search(session.output(),
                                std::regex("strip:  1 قلم \\(-?[0-9]+\\)  2 كتاب \\(")))
      << session.output();
  session.send("1");
  ASSERT_TRUE(session.waitFor("learned: 2 words")) << session.output();
  session.send("كتب ");
  ASSERT_TRUE(session.waitFor("learned: 3 words")) << session.output();
  session.send("\x1b");
  EXPECT_EQ(session.wait(), 0);
  EXPECT_NE(session.output().find("3 words committed, 3 words learned into " + db()),
            std::string::npos)
      << session.output();
  // The pair (قلم, كتب) reached the file at close.
  EXPECT_EQ(runTool({"next", db(), "قلم", "--recency", "5"}).out.find("كتب\t"), 0u);
}

// Before the first word is committed there is no previous word: the context
// row offers the first words of the pairs that begin as typed, each once,
// never the second word of every pair.
TEST_F(ContextCommandsTest, TypeOffersOnlyFirstWordsBeforeTheFirstCommittedWord) {
  learn("أنا كتبت. هو كتبت. هي كتبت", 5);
  std::string list = m_dir.file("w.tsv");
  std::string image = m_dir.file("w.dict");
  writeText(list, "كتاب\t120\n");
  ASSERT_EQ(runTool({"makedict", list, "-o", image}).exitCode, 0);
  PtySession session;
  ASSERT_TRUE(session.start({"type", image, "--context", db(), "--recency", "5", "--bidi", "off"}));
  ASSERT_TRUE(session.waitFor("Escape quits")) << session.output();
  session.send("كت");
  ASSERT_TRUE(session.waitFor("main:  1 كتاب")) << session.output();
  EXPECT_TRUE(session.waitFor("next:  -")) << session.output();
  EXPECT_EQ(session.output().find("كتبت (2002)"), std::string::npos) << session.output();
  // هو and هي begin pairs; each is offered once, with its pair's score.
  session.send("\x7f\x7fه");
  EXPECT_TRUE(session.waitFor("next:  1 هو (4004)  2 هي (4004)\r")) << session.output();
  // After هي, the one pair that follows it.
  session.send("\x7fهي ");
  EXPECT_TRUE(session.waitFor("next:  1 كتبت (2002)\r")) << session.output();
  session.send("\x1b");
  EXPECT_EQ(session.wait(), 0);
}

// The tool's recency stamps come from time(); built with the flags of the
// tool, a 32-bit build must have a time_t that goes on past January 2038.
TEST(ContextCommandsClockTest, TheToolsTimeIsSixtyFourBitsWide) {
  EXPECT_GE(sizeof(time_t), 8u);
}

// While another connection reads the file, no write can commit: learn says
// that its pairs did not reach the file and where they are kept, and fails;
// the next learn merges them.
TEST_F(ContextCommandsTest, LearnFailsWhenItsPairsDidNotReachTheFile) {
  learn("one two", 1);
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db().c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM wordpairs", nullptr, nullptr, nullptr),
      SQLITE_OK);
  ToolResult run = runTool({"learn", db(), "-", "--recency", "2"}, "one two three");
  sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("2 of 2 different pairs did not reach the file, kept in " + db() +
                         "-unwritten for the next load"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
  learn("two three", 3);
  EXPECT_EQ(runTool({"next", db(), "one", "--recency", "4"}).out, "two\t1004\n");  // 2 at 2
  EXPECT_EQ(runTool({"next", db(), "two", "--recency", "4"}).out, "three\t2004\n");  // 2 at 3
}

}  // namespace
