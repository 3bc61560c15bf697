// SPDX-License-Identifier: Apache-2.0
// UnicodeHelper: the code page mapping of the 37 Arabic letters, the array
// conversions and the case folding through the base-character table.
#include "text/UnicodeHelper.h"

#include <gtest/gtest.h>

namespace {

using kestarinconime::UnicodeHelper;

// The 37 mapped code points and their bytes, written out run by run.
struct Mapping {
  int codePoint;
  int byte;
};

std::vector<Mapping> allMappings() {
  std::vector<Mapping> all;
  for (int b = 0xC1; b <= 0xD6; b++) all.push_back({b + 0x560, b});
  for (int b = 0xD8; b <= 0xDB; b++) all.push_back({b + 0x55F, b});
  for (int b = 0xDC; b <= 0xDF; b++) all.push_back({b + 0x564, b});
  all.push_back({0x0644, 0xE1});
  for (int b = 0xE3; b <= 0xE6; b++) all.push_back({b + 0x562, b});
  for (int b = 0xEC; b <= 0xED; b++) all.push_back({b + 0x55D, b});
  return all;
}

TEST(UnicodeHelperTest, MapsExactlyThe37ArabicLettersBothWays) {
  UnicodeHelper helper;
  std::vector<Mapping> all = allMappings();
  ASSERT_EQ(all.size(), 37u);
  for (const Mapping& m : all) {
    EXPECT_EQ(helper.UnicodeToAnsi1256(m.codePoint), m.byte) << std::hex << m.codePoint;
    EXPECT_EQ(helper.Ansi1256ToUnicode(m.byte), m.codePoint) << std::hex << m.byte;
  }
  int changedForward = 0;
  int changedBack = 0;
  for (int v = -70000; v < 70000; v++) {
    if (helper.UnicodeToAnsi1256(v) != v) changedForward++;
    if (helper.Ansi1256ToUnicode(v) != v) changedBack++;
  }
  EXPECT_EQ(changedForward, 37);
  EXPECT_EQ(changedBack, 37);
  EXPECT_EQ(helper.UnicodeToAnsi1256(0x7FFFFFFF), 0x7FFFFFFF);
  EXPECT_EQ(helper.Ansi1256ToUnicode(-1), -1);
}

TEST(UnicodeHelperTest, UnmappedValuesPassUnchanged) {
  UnicodeHelper helper;
  for (int code : {0x063B, 0x063C, 0x063D, 0x063E, 0x063F, 0x064B, 0x067E, 0x00C7, 0x0620}) {
    EXPECT_EQ(helper.UnicodeToAnsi1256(code), code) << std::hex << code;
  }
  for (int byte : {0xD7, 0xE0, 0xE2, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xC0, 0xEE}) {
    EXPECT_EQ(helper.Ansi1256ToUnicode(byte), byte) << std::hex << byte;
  }
  // A Latin-1 letter whose value is one of the bytes does not come back.
  EXPECT_EQ(helper.Ansi1256ToUnicode(helper.UnicodeToAnsi1256(0x00C7)), 0x0627);
}

TEST(UnicodeHelperTest, ArrayConversionsVisitExactlyCountElements) {
  UnicodeHelper helper;
  int codes[] = {0x0627, 0x0644, 0x41, 0x0628, 0x0628};
  helper.ConvertUnicodeTo1256_2B(codes, 4);
  EXPECT_EQ(codes[0], 0xC7);
  EXPECT_EQ(codes[1], 0xE1);
  EXPECT_EQ(codes[2], 0x41);
  EXPECT_EQ(codes[3], 0xC8);
  EXPECT_EQ(codes[4], 0x0628);
  helper.Convert1256_2BToUnicode(codes, 3);
  EXPECT_EQ(codes[0], 0x0627);
  EXPECT_EQ(codes[1], 0x0644);
  EXPECT_EQ(codes[3], 0xC8);
  helper.ConvertUnicodeTo1256_2B(codes, 0);
  helper.ConvertUnicodeTo1256_2B(codes, -3);
  EXPECT_EQ(codes[0], 0x0627);

  unsigned short units[] = {0x0627, 0x067E, 0x0645, 0x0645};
  helper.ConvertUnicodeTo1256_2B(units, 3);
  EXPECT_EQ(units[0], 0xC7);
  EXPECT_EQ(units[1], 0x067E);
  EXPECT_EQ(units[2], 0xE3);
  EXPECT_EQ(units[3], 0x0645);
  helper.Convert1256_2BToUnicode(units, 4);
  EXPECT_EQ(units[0], 0x0627);
  EXPECT_EQ(units[2], 0x0645);
  helper.Convert1256_2BToUnicode(units, -1);
  EXPECT_EQ(units[0], 0x0627);
}

TEST(UnicodeHelperTest, ByteConversionsWriteCountBytesAndNoTerminator) {
  UnicodeHelper helper;
  unsigned short source[] = {0x067E, 0x0627, 0x41, 0x0644, 0x0051};
  char dest[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  helper.ConvertUnicodeTo1256(source, dest, 4);
  EXPECT_EQ((unsigned char)dest[0], 0x7E);  // low 8 bits of U+067E
  EXPECT_EQ((unsigned char)dest[1], 0xC7);
  EXPECT_EQ(dest[2], 'A');
  EXPECT_EQ((unsigned char)dest[3], 0xE1);
  EXPECT_EQ(dest[4], 'x');

  char lower[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  helper.ConvertUnicodeTo1256_Lower(source, lower, 5);
  EXPECT_EQ((unsigned char)lower[0], 0x7E);
  EXPECT_EQ((unsigned char)lower[1], 0xC7);
  EXPECT_EQ(lower[2], 'a');
  EXPECT_EQ((unsigned char)lower[3], 0xE1);
  EXPECT_EQ(lower[4], 'q');
  EXPECT_EQ(lower[5], 'x');
  helper.ConvertUnicodeTo1256_Lower(source, lower, 0);
  EXPECT_EQ(lower[0], (char)0x7E);
}

TEST(UnicodeHelperTest, LowerCasingConversionsOfUnitsAndInts) {
  UnicodeHelper helper;
  unsigned short units[] = {0x0644, 0x00C1, 0x0051, 0x0661, 0x0042};
  helper.ConvertUnicodeTo1256_2B_Lower(units, 4);
  EXPECT_EQ(units[0], 0xE1);
  EXPECT_EQ(units[1], 0xE1);
  EXPECT_EQ(units[2], 0x71);
  EXPECT_EQ(units[3], 0x0661);
  EXPECT_EQ(units[4], 0x0042);

  // Only the low 16 bits are read; the result is stored zero-extended.
  int codes[] = {0x70041, -1, 0x0627, 0x5A, 0x5A};
  helper.ConvertUnicodeTo1256_2B_Lower(codes, 4);
  EXPECT_EQ(codes[0], 0x61);
  EXPECT_EQ(codes[1], 65535);
  EXPECT_EQ(codes[2], 0xC7);
  EXPECT_EQ(codes[3], 0x7A);
  EXPECT_EQ(codes[4], 0x5A);
}

TEST(UnicodeHelperTest, CaseFoldingExamples) {
  UnicodeHelper helper;
  struct Case {
    unsigned short in;
    unsigned short lower;
    unsigned short upper;
  } cases[] = {
      {0x0041, 0x0061, 0x0041}, {0x0061, 0x0061, 0x0041}, {0x00D8, 0x00F8, 0x00D8},
      {0x00F8, 0x00F8, 0x00D8}, {0x00C0, 0x00E0, 0x00C0}, {0x0100, 0x0120, 0x0100},
      {0x0410, 0x0410, 0x0410}, {0x00DF, 0x00DF, 0x00DF}, {0x00E1, 0x00E1, 0x00C1},
      {0x00FF, 0x00FF, 0x00DF}, {0x00C6, 0x00C6, 0x00C6}, {0x00E6, 0x00E6, 0x00E6},
      {0x00D0, 0x00D0, 0x00D0}, {0x00FE, 0x00FE, 0x00FE}, {0x0627, 0x0627, 0x0627},
      {0x0031, 0x0031, 0x0031}, {0x5000, 0x5000, 0x5000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(helper.toLowerCase(c.in), c.lower) << std::hex << c.in;
    EXPECT_EQ(helper.toUpperCase(c.in), c.upper) << std::hex << c.in;
  }
}

// A capital first key is A to Z and nothing else: not the codes beside the
// ends, not a small letter, not a capital the base-character table folds
// (A-grave), not an Arabic letter in either form, not a code whose low 16
// bits are a capital.
TEST(UnicodeHelperTest, OnlyAToZIsAnAsciiCapital) {
  struct Case {
    int code;
    bool capital;
  } cases[] = {
      {0x40, false},   {'A', true},      {'M', true},      {'Z', true},     {0x5B, false},
      {'a', false},    {'z', false},     {0x00C0, false},  {0x0627, false}, {0xC7, false},
      {0x10041, false}, {-0x41, false},  {0, false},       {0xFFFF, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnicodeHelper::isAsciiCapital(c.code), c.capital) << std::hex << c.code;
  }
}

TEST(UnicodeHelperTest, ToAnsiAndLowerCase) {
  UnicodeHelper helper;
  EXPECT_EQ(helper.toAnsiAndLowerCase(0x0644), 0xE1);
  EXPECT_EQ(helper.toAnsiAndLowerCase(0x00C1), 0xE1);
  EXPECT_EQ(helper.toAnsiAndLowerCase(0x0051), 0x71);
  EXPECT_EQ(helper.toAnsiAndLowerCase(0x0661), 0x0661);
  EXPECT_EQ(helper.toAnsiAndLowerCase(0x0071), 0x0071);
}

// toUpperCase reads a code page byte as Latin-1 (lam 0xE1 becomes 0xC1, the
// byte of hamza); the raising of a suggestion's first letter keeps every one
// of the 37 bytes, never produces one of them from another character (a
// raised c-cedilla 0xE7 would read back as alef 0xC7, e-acute 0xE9 as teh
// marbuta 0xC9), and raises everything else as toUpperCase does.
TEST(UnicodeHelperTest, ToUpperCaseCodePageKeepsEveryArabicByte) {
  UnicodeHelper helper;
  EXPECT_EQ(helper.toUpperCase(0xE1), 0xC1);
  for (const Mapping& m : allMappings()) {
    EXPECT_EQ(helper.toUpperCaseCodePage((unsigned short)m.byte), m.byte) << std::hex << m.byte;
  }
  EXPECT_EQ(helper.toUpperCase(0xE7), 0xC7);
  EXPECT_EQ(helper.toUpperCaseCodePage(0xE7), 0xE7);
  EXPECT_EQ(helper.toUpperCaseCodePage(0xE9), 0xE9);
  EXPECT_EQ(helper.toUpperCaseCodePage(0xE0), 0xC0);  // a-grave: 0xC0 is no Arabic byte
  EXPECT_EQ(helper.toUpperCaseCodePage('q'), 'Q');
  for (int c = 0; c < 0x10000; c++) {
    if (helper.Ansi1256ToUnicode(c) != c) continue;
    unsigned short upper = helper.toUpperCase((unsigned short)c);
    unsigned short expected = helper.Ansi1256ToUnicode(upper) != upper ? (unsigned short)c : upper;
    ASSERT_EQ(helper.toUpperCaseCodePage((unsigned short)c), expected) << std::hex << c;
  }
}

TEST(UnicodeHelperTest, WideStrLen) {
  UnicodeHelper helper;
  unsigned short empty[] = {0};
  unsigned short three[] = {0x0627, 0x41, 0xFFFF, 0, 0x41};
  EXPECT_EQ(helper.wideStrLen(nullptr), 0);
  EXPECT_EQ(helper.wideStrLen(empty), 0);
  EXPECT_EQ(helper.wideStrLen(three), 3);
}

}  // namespace
