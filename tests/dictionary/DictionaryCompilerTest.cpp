// SPDX-License-Identifier: Apache-2.0
// The dictionary compiler and decoder: round trips, the layout rules, the
// exact bytes of a small image, and every error with its line number.
#include "dictionary/DictionaryCompiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "dictionary/DictionaryDecoder.h"
#include "text/Utf8.h"

namespace {

using kestarin_test::compileList;
using kestarin_test::HandImage;
using kestarinconime::DecodedWord;
using kestarinconime::DictionaryCompiler;
using kestarinconime::DictionaryDecoder;

// The common form in which source text and decoded images are compared: parseList builds it from
// the list text and decodeImage from the image bytes. Pair comparison covers both word and
// frequency, so a word that survives with the wrong frequency still fails a test.
typedef std::vector<std::pair<std::string, int>> WordList;

// The words of a word list text, as (UTF-8 word, frequency), in list order.
WordList parseList(const std::string& text) {
  // Reads the text independently of the compiler, so a round trip does not check the compiler
  // against its own parser. It reports no errors: a line without a tab is dropped, and std::stoi
  // throws if no number follows the tab. It therefore suits only lists the compiler accepts.
  WordList words;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    words.push_back({line.substr(0, tab), std::stoi(line.substr(tab + 1))});
  }
  return words;
}

// The image's words in walk order.
WordList decodeImage(const std::vector<unsigned char>& image, bool* ok, std::string* error) {
  // The words are converted even when decoding fails, because the damage tests check which ones
  // were delivered before the error.
  std::vector<DecodedWord> decoded;
  *ok = DictionaryDecoder::decode(image.data(), (int)image.size(), &decoded, error);
  WordList words;
  for (const DecodedWord& d : decoded) {
    std::string text;
    kestarinconime::utf16ToUtf8(d.word.data(), (int)d.word.size(), &text);
    words.push_back({text, d.frequency});
  }
  return words;
}

// A failed ASSERT leaves only this helper, not the calling test, and *imageSize then keeps the
// caller's value.
void expectRoundTrip(const std::string& text, size_t* imageSize = nullptr) {
  std::vector<unsigned char> image = compileList(text);
  ASSERT_FALSE(image.empty());
  if (imageSize != nullptr) *imageSize = image.size();
  bool ok = false;
  std::string error;
  WordList decoded = decodeImage(image, &ok, &error);
  EXPECT_TRUE(ok) << error;
  WordList expected = parseList(text);
  // The image is walked in frequency order and the list is in source order, so both are sorted
  // before they are compared.
  std::sort(decoded.begin(), decoded.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(decoded.size(), expected.size());
  EXPECT_EQ(decoded, expected);
}

// A file that cannot be opened gives an empty string, so callers check the content before relying
// on it.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DictionaryCompilerTest, RoundTripOfTheSampleArabicList) {
  std::string text = readFile(std::string(KESTARIN_SOURCE_DIR) + "/data/sample/arabic-small.tsv");
  // Guards against a missing or shortened sample, with which the round trip would prove little.
  ASSERT_GT(parseList(text).size(), 50u);
  expectRoundTrip(text);
}

// The bundled list is the largest one compiled here: one compile serves the
// round trip and the check that its image stays within the 22-bit addresses.
TEST(DictionaryCompilerTest, RoundTripOfTheFullArabicListWithinTheImageAddressRange) {
  std::string path = std::string(KESTARIN_SOURCE_DIR) + "/data/ar/words.tsv";
  std::string text = readFile(path);
  ASSERT_FALSE(text.empty()) << path << " is missing or empty: it is committed with the sources";
  // Stays 0 if the helper stops at an empty image, which the check for a size above 0 then
  // catches.
  size_t imageSize = 0;
  expectRoundTrip(text, &imageSize);
  EXPECT_GT(imageSize, 0u);
  // Addresses count from 0, so an image whose last byte sits at the highest address is one byte
  // larger than that address.
  EXPECT_LE(imageSize, static_cast<size_t>(kestarinconime::kMaxImageAddress) + 1);
}

TEST(DictionaryCompilerTest, RoundTripOfAMixedList) {
  // The last lines cover line ends and blanks: "\r" becomes empty once stripped, the line of
  // spaces has no tab and yields no word, and "x y" keeps its inner space.
  expectRoundTrip(
      "# Arabic, Latin, an apostrophe, escaped characters, zero frequencies\n"
      "مرحبا\t120\n"
      "hello\t100\n"
      "can't\t90\n"
      "\xE2\x82\xAC" "uro\t10\n"      // U+20AC, escaped
      "na\xC3\xAFve\t20\n"            // U+00EF, a byte of its own
      "\xC3\xBF\t3\n"                 // U+00FF, the escape value itself
      "\xF0\x9F\x98\x80\t1\n"         // a surrogate pair, both units escaped
      "\xD9\x80\t0\n"                 // tatweel, frequency 0
      "\xD9\xBE\xD8\xA7\t7\n"         // U+067E, unmapped Arabic letter, then alef
      "\r\n"
      "   \n"
      "x y\t255\r\n");
}

TEST(DictionaryCompilerTest, ChildrenAreOrderedByTheBestFrequencyBelowThem) {
  std::vector<unsigned char> image = compileList("ab\t1\nba\t9\nac\t5\nbb\t2\naa\t0\n");
  bool ok = false;
  std::string error;
  WordList decoded = decodeImage(image, &ok, &error);
  ASSERT_TRUE(ok) << error;
  // Compared unsorted, since the order is the point. The best word under "b" has 9 and under "a"
  // 5, so "bb" with 2 still comes before "ac" with 5. Below "a" the order is c (5), b (1), a (0).
  EXPECT_EQ(decoded, (WordList{{"ba", 9}, {"bb", 2}, {"ac", 5}, {"ab", 1}, {"aa", 0}}));
}

// The exact bytes for two words, each node after its parent: root at 0,
// the node below "a" at 10.
TEST(DictionaryCompilerTest, WritesTheDocumentedBytes) {
  // Alef ends no word itself but ranks by the 7 of the word below it, ahead of "z" with 4. The
  // count byte, 4 bytes for alef without a frequency and 5 for "z" with one put the next node at
  // 10.
  HandImage hand;
  hand.node(2);
  hand.entry(0xC7, false, 10);   // alef (U+0627), children at 10
  hand.entry('z', true, 0, 4);   // "z"
  EXPECT_EQ(hand.offset(), 10);
  hand.node(1);
  hand.entry(0xE1, true, 0, 7);  // lam: "alef lam"
  EXPECT_EQ(compileList("\xD8\xA7\xD9\x84\t7\nz\t4\n"), hand.bytes());
}

TEST(DictionaryCompilerTest, AnEmptyListIsAnEmptyRoot) {
  std::vector<unsigned char> image = compileList("# nothing\n\n");
  // Even without words the image holds one byte, the root's entry count of 0.
  EXPECT_EQ(image, std::vector<unsigned char>{0});
}

TEST(DictionaryCompilerTest, MalformedLinesAreNamedByNumber) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"ok\t1\nnotab\n", "line 2: expected word<TAB>frequency"},
      {"\t5\n", "line 1: expected word<TAB>frequency"},
      {"a\t1\t2\n", "line 1: expected word<TAB>frequency"},
      {"a\t256\n", "line 1: frequency must be a whole number from 0 to 255"},
      {"a\t-1\n", "line 1: frequency must be a whole number from 0 to 255"},
      {"a\t12a\n", "line 1: frequency must be a whole number from 0 to 255"},
      {"a\t\n", "line 1: frequency must be a whole number from 0 to 255"},
      {"# c\n\n\xC3\t1\n", "line 3: the word is not valid UTF-8"},
      {"a\t1\nb\t2\na\t3\n", "line 3: duplicate of the word on line 1"},
      {"b\xC3\xA4r\t1\n", "line 1: character U+00E4 cannot be stored: the image would give "
                          "it back as U+0646"},
      {"a\x01\t1\n", "line 1: control character U+0001 in the word"},
      {std::string(129, 'a') + "\t1\n", "line 1: word longer than 128 UTF-16 units"},
  };
  for (const Case& c : cases) {
    // A new compiler for each case keeps words accepted earlier, such as "a", from causing a
    // duplicate error in a later one.
    DictionaryCompiler compiler;
    std::string error;
    EXPECT_FALSE(compiler.addWordList(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  // The longest accepted word, one unit shorter than the refused one above.
  DictionaryCompiler longest;
  std::string error;
  EXPECT_TRUE(longest.addWordList(std::string(128, 'a') + "\t1\n", &error)) << error;
}

TEST(DictionaryCompilerTest, ANodeHoldsAtMost255Entries) {
  DictionaryCompiler compiler;
  std::string error;
  for (int i = 0; i < 255; i++) {
    // Uses units 0x100 to 0x1FE, so 0x300 below would be the 256th different first character.
    ASSERT_TRUE(compiler.addWord({(unsigned short)(0x100 + i)}, 1, i + 1, &error)) << error;
  }
  EXPECT_FALSE(compiler.addWord({0x300}, 1, 256, &error));
  EXPECT_EQ(error, "line 256: more than 255 different characters follow the same beginning");
  // The limit applies to each node: 0x100 is already in the root, and its second character goes
  // into a node of its own. The refused word has not made the compiler unusable.
  EXPECT_TRUE(compiler.addWord({0x100, 0x100}, 1, 257, &error)) << error;
}

// 32^4 four-letter words need about 5.3 MB, past what 22-bit addresses reach.
TEST(DictionaryCompilerTest, AnImagePastThe22BitAddressLimitIsRefused) {
  DictionaryCompiler compiler;
  std::string error;
  std::vector<unsigned short> word(4);
  for (int i = 0; i < 32 * 32 * 32 * 32; i++) {
    // Each letter takes 5 bits of i, giving units 0x41 to 0x60 and no repeated word. For i = 33
    // the indexes are 1, 1, 0, 0, which spell "BBAA".
    for (int k = 0; k < 4; k++) word[k] = (unsigned short)(0x41 + ((i >> (5 * k)) & 31));
    ASSERT_TRUE(compiler.addWord(word, i & 0xFF, 0, &error)) << error;
  }
  std::vector<unsigned char> image;
  // Adding words succeeds throughout; the limit shows only here, when nodes get their offsets.
  EXPECT_FALSE(compiler.compile(&image, &error));
  EXPECT_NE(error.find("past the 22-bit address limit (4194303)"), std::string::npos) << error;
  // rfind with position 0 tests for a prefix, so the offset in the message is left open.
  EXPECT_EQ(error.rfind("image too large: a node would start at offset ", 0), 0u) << error;
}

TEST(DictionaryCompilerTest, TheDecoderReportsDamage) {
  std::vector<unsigned char> image = compileList("abc\t3\nabd\t2\nx\t1\n");
  std::string error;
  bool ok = true;
  WordList words =
      decodeImage(std::vector<unsigned char>(image.begin(), image.end() - 2), &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error.rfind("the entry at offset ", 0), 0u) << error;

  HandImage loop;
  loop.node(1);
  loop.entry('a', true, 6, 1);
  loop.node(1);                   // at 6
  loop.entry('b', true, 6, 1);    // back to itself
  words = decodeImage(loop.bytes(), &ok, &error);
  EXPECT_FALSE(ok);
  // 14 bytes hold at most 3 entries: the walk stops at the fourth.
  EXPECT_EQ(error, "the paths from the root reach more than 3 entries (nodes shared or cyclic), "
                   "found at offset 7");
  // The words found before the stop are kept: "a" from the root, then "ab" and "abb" from two
  // passes through the node at 6.
  EXPECT_EQ(words, (WordList{{"a", 1}, {"ab", 1}, {"abb", 1}}));

  HandImage far;
  far.node(1);
  far.entry('a', true, 4000, 1);
  words = decodeImage(far.bytes(), &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "the entry at offset 1 names child offset 4000, outside the image");
  // The entry ends a word as well as naming a child, so "a" is delivered although its child offset
  // is refused.
  EXPECT_EQ(words, (WordList{{"a", 1}}));
}

}  // namespace
