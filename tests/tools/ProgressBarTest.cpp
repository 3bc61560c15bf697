// SPDX-License-Identifier: Apache-2.0
// Tests of ProgressBar: the drawn text, and silence off a terminal.
#include "tools/ProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/TempDir.h"

namespace {

using kestarinconime::ProgressBar;

// Checks the text ProgressBar::format writes into a caller's buffer, then runs a bar over an
// ordinary file and checks that the file stays empty.
TEST(ProgressBarTest, FormatsBarAndPercentClampingDone) {
  struct Case {
    long done;
    long total;
    const char* expected;
  };
  // Percent and cells both round down: 999 of 1000 gives 99% and 9 of 10 cells, so the bar does
  // not look full early.
  const Case cases[] = {
      {0, 10, "words [          ]   0%"},
      {5, 10, "words [#####     ]  50%"},
      {10, 10, "words [##########] 100%"},
      {15, 10, "words [##########] 100%"},
      {-3, 10, "words [          ]   0%"},
      {999, 1000, "words [######### ]  99%"},
  };
  for (const Case& c : cases) {
    char line[128];
    ProgressBar::format("words", c.done, c.total, 10, line, sizeof line);
    EXPECT_EQ(std::string(line), c.expected) << c.done << "/" << c.total;
  }
}

TEST(ProgressBarTest, DrawsNothingWhenTheStreamIsNoTerminal) {
  kestarin_test::TempDir dir;
  std::string path = dir.file("out.txt");
  FILE* f = fopen(path.c_str(), "w+");
  ASSERT_NE(f, nullptr);
  {
    ProgressBar bar(f, "words", 100, 1);
    EXPECT_FALSE(bar.visible());
    for (long i = 0; i <= 100; i++) bar.update(i);
  }
  // The bar's scope has ended, so anything its destructor wrote would move this position too.
  EXPECT_EQ(ftell(f), 0L);
  fclose(f);
}

}  // namespace
