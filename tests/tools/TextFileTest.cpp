// SPDX-License-Identifier: Apache-2.0
// Tests of TextFile: whole files read byte for byte, and the line split that
// the word-list builder and the quality evaluation read their inputs with.
#include "tools/TextFile.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using kestarinconime::TextFile;
using Lines = std::vector<std::string>;

TEST(TextFileTest, SplitLinesAtLineFeedsOnly) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\n", {""}},
      {"a\r\nb", {"a\r", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFile::splitLines(c.text), c.lines) << c.text;
}

TEST(TextFileTest, ReadsAWholeFileAndRefusesAMissingOne) {
  kestarin_test::TempDir dir;
  // Larger than one read block, with a zero byte inside.
  std::string bytes(200000, 'x');
  bytes[70000] = '\0';
  bytes += "كتاب\n";
  FILE* f = fopen(dir.file("data").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  fclose(f);

  std::string read = "old";
  ASSERT_TRUE(TextFile::read(dir.file("data").c_str(), &read));
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(TextFile::read(dir.file("missing").c_str(), &read));
  EXPECT_FALSE(TextFile::read(dir.path().c_str(), &read));  // a folder
}

}  // namespace
