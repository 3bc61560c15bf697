// SPDX-License-Identifier: Apache-2.0
// Exact-word lookup (isValidWord) and the two field decoders.
#include <gtest/gtest.h>

#include "DictionaryFixtures.h"

namespace {

using kestarin_test::compileList;
using kestarin_test::HandImage;
using kestarin_test::LoadedDictionary;
using kestarin_test::storedForm;

bool isStored(LoadedDictionary& loaded, const std::string& word) {
  std::vector<unsigned short> units = storedForm(word);
  return loaded.dictionary.isValidWord(units.data(), (int)units.size());
}

TEST(WordLookupTest, APrefixIsFoundOnlyWhenItIsTerminal) {
  LoadedDictionary both(compileList("car\t10\ncard\t5\n"));
  EXPECT_TRUE(isStored(both, "car"));
  EXPECT_TRUE(isStored(both, "card"));
  LoadedDictionary cardOnly(compileList("card\t5\n"));
  EXPECT_FALSE(isStored(cardOnly, "car"));
  EXPECT_FALSE(isStored(cardOnly, "cards"));
  EXPECT_FALSE(isStored(cardOnly, "ca"));
  EXPECT_TRUE(isStored(cardOnly, "card"));
}

TEST(WordLookupTest, ArabicWordsAreComparedInTheDictionaryAlphabet) {
  LoadedDictionary loaded(compileList("كتاب\t120\nكتب\t110\n"));
  EXPECT_TRUE(isStored(loaded, "كتاب"));
  EXPECT_TRUE(isStored(loaded, "كتب"));
  EXPECT_FALSE(isStored(loaded, "كت"));
  // UTF-16 units unconverted do not match the stored code page bytes.
  unsigned short utf16[] = {0x0643, 0x062A, 0x0628};
  EXPECT_FALSE(loaded.dictionary.isValidWord(utf16, 3));
}

TEST(WordLookupTest, CaseAndEmptyWords) {
  LoadedDictionary loaded(compileList("abc\t3\n"));
  EXPECT_FALSE(isStored(loaded, "Abc"));
  unsigned short word[] = {'a', 'b', 'c'};
  EXPECT_FALSE(loaded.dictionary.isValidWord(word, 0));
  EXPECT_FALSE(loaded.dictionary.isValidWord(word, -1));
  EXPECT_FALSE(loaded.dictionary.isValidWord(nullptr, 3));
  EXPECT_TRUE(loaded.dictionary.isValidWord(word, 3));
}

// Hand-assembled: an escaped character 0x0100 is the scrambled marker and
// the plain bytes 0x01 0x00; a zero frequency still makes a word.
TEST(WordLookupTest, EscapedCharacterAndZeroFrequency) {
  HandImage hand;
  hand.node(2);                     // root at 0
  hand.entry(0x0100, true, 0, 7);   // 0: FF^1, 0x01, 0x00, flags, addr, addr, freq
  hand.entry('z', true, 0, 0);      // "z" with frequency 0
  std::vector<unsigned char> bytes = hand.bytes();
  EXPECT_EQ(bytes[1], 0xFF ^ 1);
  EXPECT_EQ(bytes[2], 0x01);
  EXPECT_EQ(bytes[3], 0x00);
  LoadedDictionary loaded(bytes);
  unsigned short escaped[] = {0x0100};
  unsigned short zero[] = {'z'};
  EXPECT_TRUE(loaded.dictionary.isValidWord(escaped, 1));
  EXPECT_TRUE(loaded.dictionary.isValidWord(zero, 1));
  // The compiler writes the same bytes for the same words.
  EXPECT_EQ(compileList("\xC4\x80\t7\nz\t0\n"), bytes);
}

// Two sibling entries with the same character (the compiler never writes
// that): after the descent below the first fails, the scan steps over its
// frequency byte and goes on with the second.
TEST(WordLookupTest, AFailedDescentContinuesWithTheFollowingSiblings) {
  HandImage hand;
  hand.node(2);
  int firstFlags = hand.offset() + 1;
  hand.entry('a', true, 0, 9);   // "a", children patched below
  int secondFlags = hand.offset() + 1;
  hand.entry('a', false, 0);
  int firstChild = hand.offset();
  hand.node(1);
  hand.entry('x', true, 0, 1);   // "ax"
  int secondChild = hand.offset();
  hand.node(1);
  hand.entry('b', true, 0, 1);   // "ab"
  hand.patchAddress(firstFlags, firstChild);
  hand.patchAddress(secondFlags, secondChild);
  LoadedDictionary loaded(hand.bytes());
  unsigned short ab[] = {'a', 'b'};
  unsigned short ax[] = {'a', 'x'};
  unsigned short a[] = {'a'};
  EXPECT_TRUE(loaded.dictionary.isValidWord(ab, 2));
  EXPECT_TRUE(loaded.dictionary.isValidWord(ax, 2));
  EXPECT_TRUE(loaded.dictionary.isValidWord(a, 1));
}

TEST(WordLookupTest, DecodersAdvanceAndStopAtTheEnd) {
  HandImage hand;
  hand.node(1);
  hand.entry(0x0643, true, 0x2A5B3C, 4);
  LoadedDictionary loaded(hand.bytes());
  int pos = 1;
  EXPECT_EQ(loaded.dictionary.getChar(&pos), 0x0643);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(loaded.dictionary.getAddress(&pos), 0x2A5B3C);
  EXPECT_EQ(pos, 7);
  ASSERT_EQ(loaded.image.size(), 8u);
  pos = 8;  // at the end: no field fits
  EXPECT_EQ(loaded.dictionary.getChar(&pos), -1);
  EXPECT_EQ(pos, 8);
  pos = 6;  // two bytes left: no address fits
  EXPECT_EQ(loaded.dictionary.getAddress(&pos), -1);
  EXPECT_EQ(pos, 8);
  pos = 1;  // an escape marker whose two bytes lie past the end
  LoadedDictionary cut(std::vector<unsigned char>(hand.bytes().begin(), hand.bytes().begin() + 3));
  EXPECT_EQ(cut.dictionary.getChar(&pos), -1);
}

}  // namespace
