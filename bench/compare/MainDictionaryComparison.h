// SPDX-License-Identifier: Apache-2.0
// MainDictionaryComparison: the main dictionary's side of the compare binary.
//
//   Completions  one code per typed position, prefix lengths 1 to 6, top 16:
//                StaticWordDictionary::getSuggestions beside marisa-trie's
//                predictive search with a top-16 by frequency (frequencies in
//                an array indexed by key id), built from the same words;
//   Proximity    four codes per position (the key and three touching keys of
//                the Arabic layout), typed lengths 1 to 8, on the 10^4 most
//                frequent words, on 3 x 10^4 and on the whole list;
//   Figures      image bytes per word beside marisa's, and the allocation
//                calls of searches over an image mapped from a file.
//
// The typed words are words of at least 8 letters drawn, with a fixed seed,
// from the 10^4 most frequent words, so that every dictionary size is asked
// the same questions.
#ifndef KESTARIN_BENCH_COMPARE_MAINDICTIONARYCOMPARISON_H
#define KESTARIN_BENCH_COMPARE_MAINDICTIONARYCOMPARISON_H

#include <marisa.h>

#include <string>
#include <vector>

#include "RatioReport.h"
#include "WordList.h"
#include "tools/KeyboardLayout.h"

namespace kestarin_bench {

// Result sizes of every search of the comparison.
const int kMaxResults = 16;
const int kResultSlotUnits = 48;
// Positions of a typed word.
const int kMaxTypedLength = 8;
// Codes per position of a proximity search.
const int kProximityCodes = 4;

class MainDictionaryComparison {
 public:
  // Builds both sides from list (compiled images, the marisa trie) and draws
  // the typed words. Returns false with *error set on failure.
  bool prepare(const WordList& list, const kestarinconime::KeyboardLayout& layout,
               std::string* error);

  // Registers the benchmarks and adds their rows and figures to report. The
  // object must outlive the run.
  void registerBenchmarks(RatioReport* report);

  // The image of the whole list.
  const std::vector<unsigned char>& fullImage() const { return m_images.back(); }
  // The typed codes of typed word i with length positions and codes per
  // position, as the keyboard hands them (UTF-16, 0 after the last code).
  const std::vector<int>& typedCodes(int length, int codes, int i) const;
  // Number of typed words.
  int typedWordCount() const { return (int)m_typed.size(); }
  // UTF-16 of typed word i.
  const std::vector<unsigned short>& typedWord(int i) const { return m_typed[i]; }

 private:
  // Checks that both completion paths rank the same (frequency, length)
  // sequences and returns the number of prefixes on which they agree.
  int crossCheck(int length, int* asked);
  // Allocation calls per search over an image mapped from a file.
  std::string allocationFigure(std::string* heapFigure);

  std::vector<size_t> m_sizes;                   // words of each image
  std::vector<std::vector<unsigned char>> m_images;  // ascending sizes; the last is the whole list
  marisa::Trie m_trie;
  std::vector<unsigned char> m_frequencyById;
  size_t m_words = 0;
  std::vector<std::vector<unsigned short>> m_typed;
  std::vector<std::string> m_typedUtf8;  // UTF-8 of each typed word
  // m_codes[codes == 1 ? 0 : 1][length][i]
  std::vector<std::vector<std::vector<int>>> m_codes[2];
};

}  // namespace kestarin_bench

#endif  // KESTARIN_BENCH_COMPARE_MAINDICTIONARYCOMPARISON_H
