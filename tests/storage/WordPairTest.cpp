// SPDX-License-Identifier: Apache-2.0
// WordPair: keys built and split, values packed and unpacked, at the edges
// of both halves of a value.
#include "storage/WordPair.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace kestarinconime {
namespace {

TEST(WordPairTest, ValuesPackAndUnpackIn32Bits) {
  struct Case {
    int recency;
    int frequency;
    int value;
    int recencyBack;
    unsigned frequencyBack;
  } cases[] = {
      {7, 1, 458753, 7, 1},
      {32767, 65535, 0x7FFFFFFF, 32767, 65535},
      {32768, 1, static_cast<int>(0x80000001u), -32768, 1},  // the high half reads back signed
      {0x18001, 2, static_cast<int>(0x80010002u), -32767, 2},  // a stamp keeps its low 16 bits
      {1, 65536, 2 << 16, 2, 0},                                // a frequency past 16 bits carries
      {-1, 1, static_cast<int>(0xFFFF0001u), -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WordPair::packValue(c.recency, c.frequency), c.value);
    EXPECT_EQ(WordPair::recencyOf(c.value), c.recencyBack);
    EXPECT_EQ(WordPair::frequencyOf(c.value), c.frequencyBack);
  }
}

TEST(WordPairTest, KeysAreBuiltAndSplitAtTheFirstSeparator) {
  struct Case {
    std::string first;
    std::string second;
    std::string key;
    std::string offeredAfter;
    std::string offeredWithout;
  } cases[] = {
      {"ab", "cd", "ab;cd", "cd", "ab"},
      {"", "cd", ";cd", "cd", ""},
      {"ab", "", "ab;", "", "ab"},
      {"a;b", "c", "a;b;c", "b;c", "a"},  // a separator inside a word stays
      {"\xC7\xE1", "\xDF", "\xC7\xE1;\xDF", "\xDF", "\xC7\xE1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    char written[16];
    memset(written, 'z', sizeof written);
    EXPECT_EQ(WordPair::writeKey(c.first.data(), (unsigned)c.first.size(), c.second.data(),
                                 (unsigned)c.second.size(), written),
              (unsigned)c.key.size());
    EXPECT_EQ(std::string(written, c.key.size() + 1), c.key + '\0');
    myString key("x");  // bytes already there stay in front
    ASSERT_TRUE(WordPair::appendKey(c.first.data(), (unsigned)c.first.size(), c.second.data(),
                                    (unsigned)c.second.size(), key));
    EXPECT_EQ(std::string(key.c_str(), key.length()), "x" + c.key);
    const char* text = key.c_str() + 1;
    const unsigned length = key.length() - 1;
    EXPECT_EQ(WordPair::separatorOf(text, length), (int)c.key.find(';'));
    unsigned start = 0;
    unsigned count = 0;
    WordPair::offeredWord(text, length, true, &start, &count);
    EXPECT_EQ(std::string(text + start, count), c.offeredAfter);
    WordPair::offeredWord(text, length, false, &start, &count);
    EXPECT_EQ(std::string(text + start, count), c.offeredWithout);
  }
  // A stored word may hold a 0 byte (a unit outside the code page keeps its
  // low 8 bits): both builders end the word there.
  {
    const char first[] = {'a', 0, 'b'};
    const char second[] = {'c', 'd', 0};
    char written[8];
    EXPECT_EQ(WordPair::writeKey(first, 3, second, 3, written), 4u);
    EXPECT_EQ(std::string(written, 5), std::string("a;cd", 5));
    myString key;
    EXPECT_FALSE(WordPair::appendKey(first, 3, second, 3, key));
    EXPECT_EQ(std::string(key.c_str(), key.length()), "a;cd");
  }
  // A key without a separator offers itself whole, either way.
  unsigned start = 9;
  unsigned count = 9;
  EXPECT_EQ(WordPair::separatorOf("abc", 3), -1);
  WordPair::offeredWord("abc", 3, true, &start, &count);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(count, 3u);
}

}  // namespace
}  // namespace kestarinconime
