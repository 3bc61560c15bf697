// SPDX-License-Identifier: Apache-2.0
// compare: the engine beside what a team could use instead and beside the
// floors of the same work, in one run, from the same data. Every benchmark
// runs repeatedly (5 repetitions unless --benchmark_repetitions says
// otherwise); the table at the end gives the ratios of the medians and says
// for each target whether it was met.
//
// Usage: kestarin_compare [benchmark flags] [--words=WORDLIST] [--layout=LAYOUT]
// Exit status: 0 when every target was met, 3 when one was missed, 1 on a
// setup failure.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ContextComparison.h"
#include "MainDictionaryComparison.h"
#include "RatioReport.h"
#include "WordList.h"
#include "tools/KeyboardLayout.h"

int main(int argc, char** argv) {
  std::string wordsPath = KESTARIN_SOURCE_DIR "/data/ar/words.tsv";
  std::string layoutPath = KESTARIN_SOURCE_DIR "/data/layouts/arabic.txt";
  // Defaults first, so that flags given on the command line override them.
  std::vector<char*> args = {argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                             const_cast<char*>("--benchmark_display_aggregates_only=true")};
  for (int i = 1; i < argc; i++) {
    if (strncmp(argv[i], "--words=", 8) == 0) {
      wordsPath = argv[i] + 8;
    } else if (strncmp(argv[i], "--layout=", 9) == 0) {
      layoutPath = argv[i] + 9;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = (int)args.size();
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  std::string error;
  kestarin_bench::WordList list;
  kestarinconime::KeyboardLayout layout;
  if (!list.load(wordsPath, &error) || !layout.load(layoutPath, &error)) {
    fprintf(stderr, "kestarin_compare: %s\n", error.c_str());
    return 1;
  }
  kestarin_bench::RatioReport report;
  kestarin_bench::MainDictionaryComparison mainDictionary;
  if (!mainDictionary.prepare(list, layout, &error)) {
    fprintf(stderr, "kestarin_compare: %s\n", error.c_str());
    return 1;
  }
  mainDictionary.registerBenchmarks(&report);
  kestarin_bench::ContextComparison context;
  if (!context.prepare(&mainDictionary, layout, &error)) {
    fprintf(stderr, "kestarin_compare: %s\n", error.c_str());
    return 1;
  }
  context.registerBenchmarks(&report);

  benchmark::RunSpecifiedBenchmarks(&report);
  int missed = report.printTable(stdout);
  benchmark::Shutdown();
  return missed > 0 ? 3 : 0;
}
