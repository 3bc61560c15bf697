// SPDX-License-Identifier: Apache-2.0
// Helpers of the dictionary tests.
#include "DictionaryFixtures.h"

#include <gtest/gtest.h>

#include "dictionary/DictionaryCompiler.h"
#include "text/UnicodeHelper.h"
#include "text/Utf8.h"

namespace kestarin_test {

using kestarinconime::DictionaryCompiler;

// Turns readable UTF-8 test data into the raw arrays a dictionary takes, and its raw output back
// into comparable values. A word list becomes an image for the caller to load; the search helper
// then packs typed positions into a flat grid, runs the search and decodes the slots. Failures are
// reported through non-fatal GoogleTest checks, so a helper still returns and the test goes on.
std::vector<unsigned char> compileList(const std::string& wordList) {
  DictionaryCompiler compiler;
  std::string error;
  std::vector<unsigned char> image;
  if (!compiler.addWordList(wordList, &error) || !compiler.compile(&image, &error)) {
    ADD_FAILURE() << "compilation failed: " << error;
    // Execution continues after ADD_FAILURE, so emptying the image keeps partial output from the
    // caller.
    image.clear();
  }
  return image;
}

std::ostream& operator<<(std::ostream& out, const Suggestion& s) {
  return out << "{" << s.word << ", " << s.score << "}";
}

std::vector<Suggestion> suggest(kestarinconime::StaticWordDictionary* dictionary,
                                const std::vector<std::string>& positions, int maxWords,
                                int maxWordLength) {
  std::vector<std::vector<unsigned short>> codes;
  size_t widest = 1;
  for (const std::string& position : positions) {
    std::vector<unsigned short> units;
    EXPECT_TRUE(kestarinconime::utf8ToUtf16(position.data(), position.size(), &units));
    widest = std::max(widest, units.size());
    codes.push_back(units);
  }
  // Row p starts at p * widest: {"k", "tl", "a"} gives widest 2 and the cells k 0 t l a 0. The
  // extra element keeps data() on real storage when no position is typed.
  std::vector<int> typed(positions.size() * widest + 1, 0);
  for (size_t p = 0; p < codes.size(); p++) {
    for (size_t k = 0; k < codes[p].size(); k++) typed[p * widest + k] = codes[p][k];
  }
  // Neither fill value is zero, so a slot the search leaves untouched fails the checks at the end.
  std::vector<unsigned short> outWords((size_t)maxWords * maxWordLength, 0xEEEE);
  std::vector<int> scores(maxWords, -7);
  int count = dictionary->getSuggestions(typed.data(), (int)positions.size(), outWords.data(),
                                         scores.data(), maxWordLength, maxWords, (int)widest);
  std::vector<Suggestion> result;
  for (int k = 0; k < count; k++) {
    const unsigned short* slot = &outWords[(size_t)k * maxWordLength];
    // The width also bounds the scan, so a slot without a zero is not read past its end.
    int length = 0;
    while (length < maxWordLength && slot[length] != 0) length++;
    std::string text;
    kestarinconime::utf16ToUtf8(slot, length, &text);
    result.push_back(Suggestion{text, scores[k]});
  }
  // Everything after the returned words is zero.
  for (int k = count; k < maxWords; k++) {
    EXPECT_EQ(scores[k], 0) << "slot " << k;
    for (int u = 0; u < maxWordLength; u++) {
      EXPECT_EQ(outWords[(size_t)k * maxWordLength + u], 0) << "slot " << k;
    }
  }
  return result;
}

std::vector<std::string> keys(const std::string& typed) {
  std::vector<unsigned short> units;
  EXPECT_TRUE(kestarinconime::utf8ToUtf16(typed.data(), typed.size(), &units));
  std::vector<std::string> positions;
  // Splits by UTF-16 unit: a surrogate pair would become two positions.
  for (unsigned short unit : units) {
    std::string key;
    kestarinconime::utf16ToUtf8(&unit, 1, &key);
    positions.push_back(key);
  }
  return positions;
}

std::vector<unsigned short> storedForm(const std::string& utf8) {
  std::vector<unsigned short> units;
  EXPECT_TRUE(kestarinconime::utf8ToUtf16(utf8.data(), utf8.size(), &units));
  kestarinconime::UnicodeHelper helper;
  // Converts the units in place, so the same vector is returned.
  helper.ConvertUnicodeTo1256_2B(units.data(), (int)units.size());
  return units;
}

}  // namespace kestarin_test
