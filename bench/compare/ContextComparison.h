// SPDX-License-Identifier: Apache-2.0
// ContextComparison: the context dictionary's side of the compare binary,
// at 10^5 and 10^6 stored pairs, beside the floors of ContextBenchData.h:
//
//   load   ContextDict::initData beside reading every row with plain sqlite3;
//   learn  AddWordPair of a new pair beside one open, BEGIN, INSERT, COMMIT
//          and close;
//   query  a next-word search (1 and 4 alternatives of the typed letter)
//          beside one indexed SQLite query per alternative;
//   learn-stored  AddWordPair of a stored pair beside that of a new one;
//   destroy  releasing a loaded dictionary beside loading it;
//   first-words, busiest  next words without a previous word (1 letter)
//          and after the stored word with the most followers (1 letter,
//          none), against 1 ms;
//
// and the keystroke: the main dictionary's search (4 codes per position, the
// whole list) plus the context search after a stored previous word with the
// same typed codes (10^5 pairs), typed lengths 1 to 8. Figures: the heap and
// resident bytes of a loaded context dictionary per pair, the file bytes of
// the pair index, and the heap allocations of a search after warm-up.
#ifndef KESTARIN_BENCH_COMPARE_CONTEXTCOMPARISON_H
#define KESTARIN_BENCH_COMPARE_CONTEXTCOMPARISON_H

#include <string>
#include <vector>

#include "MainDictionaryComparison.h"
#include "RatioReport.h"
#include "tools/KeyboardLayout.h"

namespace kestarin_bench {

class ContextComparison {
 public:
  // Makes (or finds) the pair files and the keystroke's typed codes.
  // Returns false with *error set on failure.
  bool prepare(const MainDictionaryComparison* mainDictionary,
               const kestarinconime::KeyboardLayout& layout, std::string* error);

  // Registers the benchmarks and adds their rows and figures to report. The
  // object must outlive the run.
  void registerBenchmarks(RatioReport* report);

 private:
  // Heap and resident bytes per pair of a dictionary loaded from path.
  std::string memoryFigure(const std::string& path, int pairs);

  const MainDictionaryComparison* m_main = nullptr;
  std::vector<int> m_sizes;
  std::vector<std::string> m_paths;
  // m_contextCodes[length][i]: typed word i's first length positions with 4
  // codes each, -1 after the last code, as the context dictionary takes them.
  std::vector<std::vector<std::vector<int>>> m_contextCodes;
};

}  // namespace kestarin_bench

#endif  // KESTARIN_BENCH_COMPARE_CONTEXTCOMPARISON_H
