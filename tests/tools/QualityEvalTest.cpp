// SPDX-License-Identifier: Apache-2.0
// A smoke test of bench/quality's quality_eval on a tiny dictionary: the
// report's figures for typing without errors, for errors the search cannot
// correct, and for completions, the misses file, and its usage errors.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "support/TempDir.h"

namespace {

using kestarin_test::runProgram;
using kestarin_test::ToolResult;

class QualityEvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(m_dir.file("words.tsv")) << "كتاب\t100\nكتب\t50\nباب\t10\nبابا\t5\n";
    std::ofstream(m_dir.file("text.txt")) << "كتاب كتب باب\nكتاب شمس كتب\nسطر مشترك\n";
    std::ofstream(m_dir.file("train.txt")) << "سطر مشترك\n";
    ToolResult made = runProgram(KESTARIN_TOOL,
                                 {"makedict", m_dir.file("words.tsv"), "-o", m_dir.file("w.dict")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  ToolResult eval(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {
        "--dict",   m_dir.file("w.dict"),
        "--layout", std::string(KESTARIN_SOURCE_DIR) + "/data/layouts/arabic.txt",
        "--text",   m_dir.file("text.txt"),
        "--train",  m_dir.file("train.txt"),
        "--list",   m_dir.file("words.tsv"),
        "--lang",   "ar"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram(KESTARIN_QUALITY_EVAL, args);
  }
  kestarin_test::TempDir m_dir;
};

TEST_F(QualityEvalTest, ReportsWhatTheSearchFinds) {
  ToolResult run = eval({"--rate", "0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The shared line is left out; five of the six words are stored (شمس is
  // not), so typing without errors finds 5 of 6 at rank 1.
  EXPECT_NE(run.out.find("| held-out lines | 3 (1 shared with the training text, left out) |"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("| tested words the dictionary holds | 83.3% |"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("| substitution | 0 of 6 | 83.3% | 83.3% | 83.3% | 1 of 1 |"),
            std::string::npos)
      << run.out;
  // A doubled letter makes a word longer than every stored one it could be.
  EXPECT_NE(run.out.find("| doubled | 6 of 6 | 0.0% | 0.0% | 0.0% |"), std::string::npos)
      << run.out;
  // After two letters كتاب and كتب both come up; باب after با as well.
  EXPECT_NE(run.out.find("| words longer than that | 83.3% of 6 |"), std::string::npos) << run.out;
}

TEST_F(QualityEvalTest, MissesFileListsEveryTop3MissWithWhatWasTyped) {
  ToolResult run = eval({"--rate", "0", "--misses", m_dir.file("misses.tsv")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::ifstream in(m_dir.file("misses.tsv"));
  std::string line, all;
  int doubled = 0;
  while (std::getline(in, line)) {
    all += line + "\n";
    doubled += line.compare(0, 8, "doubled\t") == 0;
  }
  // شمس, not stored, typed without error: no search, no candidate.
  EXPECT_NE(all.find("substitution\tشمس\tشمس\tabsent\t0\n"), std::string::npos) << all;
  EXPECT_EQ(doubled, 6) << all;
  // Its completion after two letters is the one completion missed.
  EXPECT_NE(all.find("complete-2\tشمس\tشم\tabsent\t0"), std::string::npos) << all;
  EXPECT_EQ(all.find("complete-2\tكتاب"), std::string::npos) << all;
  EXPECT_EQ(eval({"--misses", m_dir.file("no/such/dir/m.tsv")}).exitCode, 1);
}

TEST_F(QualityEvalTest, BadUsageExitsWithTwo) {
  EXPECT_EQ(eval({"--rate", "2"}).exitCode, 2);
  EXPECT_EQ(eval({"--words", "0"}).exitCode, 2);
  EXPECT_EQ(eval({"--bogus", "1"}).exitCode, 2);
  EXPECT_EQ(runProgram(KESTARIN_QUALITY_EVAL, {"--dict", m_dir.file("w.dict")}).exitCode, 2);
  ToolResult missing = runProgram(
      KESTARIN_QUALITY_EVAL, {"--dict", m_dir.file("none.dict"), "--layout", "x", "--text", "y"});
  EXPECT_EQ(missing.exitCode, 1);
}

}  // namespace
