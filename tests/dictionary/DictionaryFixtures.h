// SPDX-License-Identifier: Apache-2.0
// Helpers of the dictionary tests: images compiled from small word lists,
// images assembled byte by byte for what the compiler never writes
// (HandImage, shared with the benchmarks), and a search runner that speaks
// UTF-8.
#ifndef KESTARIN_TESTS_DICTIONARY_DICTIONARYFIXTURES_H
#define KESTARIN_TESTS_DICTIONARY_DICTIONARYFIXTURES_H

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/StaticWordDictionary.h"
#include "support/HandImage.h"

namespace kestarin_test {

// The image of a word list ("word<TAB>frequency" lines); a failed
// compilation fails the running test and gives an empty image.
std::vector<unsigned char> compileList(const std::string& wordList);

// An image and a dictionary over it, for one test.
struct LoadedDictionary {
  explicit LoadedDictionary(std::vector<unsigned char> bytes, int typedLetterMultiplier = 2,
                            int fullWordMultiplier = 2)
      : image(std::move(bytes)),
        dictionary(image.data(), typedLetterMultiplier, fullWordMultiplier, (int)image.size()) {}
  std::vector<unsigned char> image;
  kestarinconime::StaticWordDictionary dictionary;
};

struct Suggestion {
  std::string word;  // UTF-8
  int score;
  bool operator==(const Suggestion& other) const {
    return word == other.word && score == other.score;
  }
};
std::ostream& operator<<(std::ostream& out, const Suggestion& s);

// Runs getSuggestions with one UTF-8 string per typed position: its first
// character is the key pressed, the others its nearby keys. Positions with
// fewer codes are padded with zeros up to the widest.
std::vector<Suggestion> suggest(kestarinconime::StaticWordDictionary* dictionary,
                                const std::vector<std::string>& positions, int maxWords = 16,
                                int maxWordLength = 48);

// Each character of a UTF-8 word as one typed position without neighbours.
std::vector<std::string> keys(const std::string& typed);

// UTF-8 to UTF-16 units in the dictionary's alphabet, for isValidWord.
std::vector<unsigned short> storedForm(const std::string& utf8);

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_DICTIONARY_DICTIONARYFIXTURES_H
