// SPDX-License-Identifier: Apache-2.0
// The kestarin tool as its users see it: outputs, exit codes (0 success,
// 1 failure or "not found", 2 bad usage) and one-line error messages.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

// Runs the built tool through the shell, one command at a time, and compares its exit code and
// output with exact expected text. The fixture writes a small word list and has makedict turn it
// into an image before each test, so dump, check and suggest all read a dictionary built by the
// same tool. Output goes through two files in the fixture's temporary folder, which the next run
// overwrites.
struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the tool with arguments (already quoted for the shell).
ToolRun kestarin(const kestarin_test::TempDir& dir, const std::string& arguments) {
  std::string out = dir.file("stdout");
  std::string err = dir.file("stderr");
  std::string command =
      std::string(KESTARIN_TOOL) + " " + arguments + " >" + out + " 2>" + err;
  // system returns a wait status, not an exit code, so it is unpacked below; -1 marks a run that
  // did not exit normally.
  int status = system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readAll(out);
  run.err = readAll(err);
  return run;
}

void writeText(const std::string& path, const std::string& text) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the tool opens it.
  std::ofstream(path, std::ios::binary) << text;
}

class KestarinToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_list = m_dir.file("words.tsv");
    m_image = m_dir.file("words.dict");
    writeText(m_list, "# test words\nكتاب\t120\nكتب\t110\nكتابة\t90\nhello\t50\ncan't\t9\n");
    ToolRun made = kestarin(m_dir, "makedict " + m_list + " -o " + m_image);
    // A fatal failure in SetUp keeps the test body from running without an image.
    ASSERT_EQ(made.exitCode, 0) << made.err;
    size_t bytes = readAll(m_image).size();
    char perWord[32];
    // The "# test words" line is not counted, which leaves 5 words; dividing by 5.0 keeps the
    // fraction, so 96 bytes would print as 19.20.
    snprintf(perWord, sizeof perWord, "%.2f", bytes / 5.0);
    EXPECT_EQ(made.out, m_image + ": 5 words, " + std::to_string(bytes) + " bytes, " + perWord +
                            " bytes per word\n");
  }
  kestarin_test::TempDir m_dir;
  std::string m_list;
  std::string m_image;
};

TEST_F(KestarinToolTest, DumpListsEveryWordMostFrequentBranchFirst) {
  ToolRun run = kestarin(m_dir, "dump " + m_image);
  EXPECT_EQ(run.exitCode, 0);
  // كتابة (90) comes before كتب (110) because it shares the branch كتا with كتاب, whose 120 is the
  // highest frequency below كت.
  EXPECT_EQ(run.out, "كتاب\t120\nكتابة\t90\nكتب\t110\nhello\t50\ncan't\t9\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(KestarinToolTest, CheckAnswersWithItsExitCode) {
  ToolRun found = kestarin(m_dir, "check " + m_image + " كتب");
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_EQ(found.out, "كتب: found\n");
  // كت begins three stored words but is not one itself, so a prefix must not count as found.
  ToolRun missing = kestarin(m_dir, "check " + m_image + " كت");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "كت: not found\n");
}

TEST_F(KestarinToolTest, SuggestPrintsWordsAndScoresBestFirst) {
  // With these two letters each score is 4 times the stored frequency: 120 gives 480, 110 gives
  // 440 and 90 gives 360.
  ToolRun run = kestarin(m_dir, "suggest " + m_image + " كت");
  EXPECT_EQ(run.exitCode, 0);
  // The word as typed comes first, as on a keyboard's strip.
  EXPECT_EQ(run.out, "كت\t(typed, not in the dictionary)\nكتاب\t480\nكتب\t440\nكتابة\t360\n");
  // No stored word has ن in third place; -n 3=بم lets that position match ب as well, which reaches
  // كتب.
  ToolRun nearby = kestarin(m_dir, "suggest " + m_image + " كتن -n 3=بم -t 3 -f 5");
  EXPECT_EQ(nearby.exitCode, 0);
  EXPECT_EQ(nearby.out, "كتن\t(typed, not in the dictionary)\nكتب\t4950\n");  // 5 x 3 x 3 x 1 x 110
  // hello is stored in small letters and comes back as Hello, following the capital that was
  // typed.
  ToolRun capital = kestarin(m_dir, "suggest " + m_image + " Hel -w 1");
  EXPECT_EQ(capital.out, "Hel\t(typed, not in the dictionary)\nHello\t400\n");
}

TEST_F(KestarinToolTest, ErrorsAreOneLineWithTheirExitCode) {
  writeText(m_dir.file("bad.tsv"), "ok\t1\nbroken line\n");
  struct Case {
    std::string arguments;
    int exitCode;
    // Left empty where the wording is not compared.
    std::string err;
  } cases[] = {
      {"", 2, ""},
      {"frobnicate", 2, ""},
      {"makedict " + m_list, 2,
       "kestarin makedict: no output image given (-o IMAGE) (usage: kestarin makedict "
       "WORDLIST -o IMAGE [--counts] [--keep-marks])\n"},
      {"makedict " + m_dir.file("bad.tsv") + " -o " + m_dir.file("bad.dict"), 1,
       "kestarin: " + m_dir.file("bad.tsv") + ": line 2: expected word<TAB>frequency\n"},
      {"dump", 2, "kestarin dump: no image given (usage: kestarin dump IMAGE)\n"},
      {"dump " + m_dir.file("missing"), 1,
       "kestarin: cannot open " + m_dir.file("missing") + ": No such file or directory\n"},
      {"dump " + m_list, 1, ""},  // a word list is no image: the decoder says why
      {"check " + m_image, 2,
       "kestarin check: expected an image and one word (usage: kestarin check IMAGE WORD)\n"},
      {"suggest " + m_image + " ab -w 0", 2, ""},
      {"suggest " + m_image + " ab -n 3=x", 2, ""},
      {"suggest " + m_image + " ab -q 1", 2, ""},
  };
  for (const Case& c : cases) {
    ToolRun run = kestarin(m_dir, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err) << c.arguments;
    }
    // The empty command line and the unknown command are held to their exit code alone. For the
    // others, exactly one line feed also proves that the message ends its line.
    if (c.arguments.size() > 0 && c.arguments != "frobnicate") {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.arguments << run.err;
    }
  }
}

}  // namespace
