// SPDX-License-Identifier: Apache-2.0
// The base-character table: its counts, its documented examples, and that
// the committed source is what the generator makes of UnicodeData.txt.
#include "text/BaseCharacterTable.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

using kestarinconime::kBaseCharacterTable;
using kestarinconime::kBaseCharacterTableSize;

// Checks the table from three sides: totals over all its entries, single mappings, and a
// byte-for-byte comparison with freshly generated source. The last runs only where the Unicode
// data file is installed, so elsewhere the first two carry the check.
TEST(BaseCharacterTableTest, Has402EntriesThatDifferFromTheirIndexAnd878ThatEqualIt) {
  ASSERT_EQ(kBaseCharacterTableSize, 1280);
  int differ = 0;
  int equal = 0;
  // The conditional selects the counter to increment, so the two totals add up to the table size:
  // 402 + 878 = 1280.
  for (int c = 0; c < kBaseCharacterTableSize; c++) {
    (kBaseCharacterTable[c] == c ? equal : differ)++;
  }
  EXPECT_EQ(differ, 402);
  EXPECT_EQ(equal, 878);
}

TEST(BaseCharacterTableTest, Examples) {
  struct Case {
    int code;
    int base;
  } cases[] = {
      {0x00C0, 0x0041}, {0x00E1, 0x0061}, {0x00A0, 0x0020}, {0x00AA, 0x0061},
      {0x00B2, 0x0032}, {0x0132, 0x0049}, {0x01D5, 0x00DC},  // one step, not U+0055
      {0x0419, 0x0418}, {0x00C6, 0x00C6}, {0x0141, 0x0141}, {0x00D7, 0x00D7},
      // The three letters without a decomposition that get a base anyway.
      {0x00D8, 0x004F}, {0x00DF, 0x0073}, {0x00F8, 0x006F},
      {0x0041, 0x0041}, {0x04FF, 0x04FF},
  };
  // An entry equal to its own code, such as U+00C6, has no base to fold to.
  for (const Case& c : cases) {
    EXPECT_EQ(kBaseCharacterTable[c.code], c.base) << std::hex << "U+" << c.code;
  }
}

std::string readAll(const std::string& path) {
  // Binary mode keeps line ends as they are. A file that cannot be opened yields an empty string,
  // not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BaseCharacterTableTest, CommittedSourceEqualsTheGeneratorOutput) {
  const char* data = "/usr/share/unicode/UnicodeData.txt";
  FILE* probe = fopen(data, "r");
  if (probe == nullptr) GTEST_SKIP() << "unicode-data is not installed";
  fclose(probe);
  kestarin_test::TempDir dir;
  std::string out = dir.file("BaseCharacterTable.cpp");
  std::string command = std::string(KESTARIN_GEN_BASETABLE) + " " + data + " > " + out;
  // The shell creates the output file even when the generator fails, so the exit status is checked
  // before reading it.
  ASSERT_EQ(system(command.c_str()), 0) << command;
  std::string generated = readAll(out);
  // Without this, two files that both read as empty would compare equal and pass.
  ASSERT_FALSE(generated.empty());
  EXPECT_EQ(generated, readAll(std::string(KESTARIN_SOURCE_DIR) + "/text/BaseCharacterTable.cpp"));
}

}  // namespace
