// SPDX-License-Identifier: Apache-2.0
// UTF-8 decoding (strict) and encoding of UTF-16 text.
#include "text/Utf8.h"

#include <gtest/gtest.h>

namespace {

using kestarinconime::utf16ToUtf8;
using kestarinconime::utf8ToUtf16;

std::vector<unsigned short> decode(const std::string& text, bool* ok) {
  std::vector<unsigned short> units;
  *ok = utf8ToUtf16(text.data(), text.size(), &units);
  return units;
}

TEST(Utf8Test, DecodesAndEncodesEveryLength) {
  const std::string text = "a\xD8\xA7\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, alef, euro, emoji
  bool ok = false;
  std::vector<unsigned short> units = decode(text, &ok);
  ASSERT_TRUE(ok);
  std::vector<unsigned short> expected = {0x61, 0x0627, 0x20AC, 0xD83D, 0xDE00};
  EXPECT_EQ(units, expected);
  std::string back;
  utf16ToUtf8(units.data(), (int)units.size(), &back);
  EXPECT_EQ(back, text);
}

TEST(Utf8Test, RefusesMalformedSequences) {
  const char* bad[] = {
      "\x80",              // continuation without lead
      "\xC0\xAF",          // overlong
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // encoded surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xD8",              // cut short
      "\xE2\x82",          // cut short
      "\xD8\x41",          // bad continuation
      "\xFF",
  };
  for (const char* text : bad) {
    bool ok = true;
    decode(text, &ok);
    EXPECT_FALSE(ok) << text;
  }
}

TEST(Utf8Test, LoneSurrogateBecomesReplacementCharacter) {
  unsigned short units[] = {0x41, 0xD800, 0x42, 0xDC00};
  std::string out;
  utf16ToUtf8(units, 4, &out);
  EXPECT_EQ(out, "A\xEF\xBF\xBD" "B\xEF\xBF\xBD");
}

}  // namespace
