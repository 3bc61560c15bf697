// SPDX-License-Identifier: Apache-2.0
// WordList: the bundled word list (word<TAB>frequency, UTF-8) as the compare
// binary uses it: every word in UTF-8 and UTF-16 with its frequency, in file
// order, and the images compiled from all of it or from its most frequent
// part.
#ifndef KESTARIN_BENCH_COMPARE_WORDLIST_H
#define KESTARIN_BENCH_COMPARE_WORDLIST_H

#include <string>
#include <vector>

namespace kestarin_bench {

struct ListWord {
  std::string utf8;
  std::vector<unsigned short> units;  // UTF-16
  int frequency;
};

class WordList {
 public:
  // Reads the list at path, keeping the words that the dictionary compiler
  // accepts. Returns false with *error set when the file cannot be read or
  // holds no word.
  bool load(const std::string& path, std::string* error);

  const std::vector<ListWord>& words() const { return m_words; }

  // The count most frequent words (all of them when count is larger), ties
  // kept in file order.
  std::vector<ListWord> mostFrequent(size_t count) const;

  // Compiles words into a dictionary image. Returns false with *error set
  // when the compiler refuses.
  static bool compile(const std::vector<ListWord>& words, std::vector<unsigned char>* image,
                      std::string* error);

 private:
  std::vector<ListWord> m_words;
};

}  // namespace kestarin_bench

#endif  // KESTARIN_BENCH_COMPARE_WORDLIST_H
