// SPDX-License-Identifier: Apache-2.0
// A key press through the whole suggestion strip beside the two
// dictionaries alone, on the largest data the keyboard meets: the
// 300,000-word image of data/ar/words.tsv and 10^6 learned pairs
// (bench/ContextBenchData.h), with the cursor after the busiest previous
// word of that file. Each iteration types one word of six letters, key by
// key, each key with its touching keys from data/layouts/arabic.txt; every
// key press is timed on its own, and the counters give the median and the
// 99th percentile of one key press in microseconds, and the heap
// allocations per key press after warm-up. The commit rows time the step
// after a committed word on the same data.
//
// Usage: kestarin_strip_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "ContextBenchData.h"
#include "context/ContextDict.h"
#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"
#include "strip/TypingSession.h"
#include "support/HeapCounter.h"
#include "tools/KeyboardLayout.h"
#include "tools/TextFile.h"

namespace {

using kestarinconime::ContextDict;
using kestarinconime::KeyboardLayout;
using kestarinconime::StaticWordDictionary;
using kestarinconime::StripWeights;
using kestarinconime::TypingSession;

const int kPairs = 1000000;
const int kTypedLetters = 6;
const int kAlternatives = 4;

struct Data {
  std::vector<unsigned char> image;
  std::string pairs;                    // the pairs file
  std::vector<unsigned short> previous;  // the busiest previous word
  std::vector<unsigned short> follower;  // its follower typed below
  std::vector<std::vector<int>> keys;    // kTypedLetters positions of kAlternatives codes
};

const Data& data() {
  static Data* d = nullptr;
  if (d != nullptr) return *d;
  d = new Data;
  std::string list;
  if (!kestarinconime::TextFile::read(KESTARIN_SOURCE_DIR "/data/ar/words.tsv", &list)) abort();
  kestarinconime::DictionaryCompiler compiler;
  std::string error;
  if (!compiler.addWordList(list, &error) || !compiler.compile(&d->image, &error)) abort();
  d->pairs = kestarin_bench::pairsFile(kPairs);
  // The first word with the most followers, and its follower of six
  // letters or more as the typed word.
  std::vector<kestarin_bench::Pair> pairs = kestarin_bench::makePairs(kPairs);
  std::map<int, int> followers;
  for (const kestarin_bench::Pair& p : pairs) followers[p.first]++;
  int busiest = 0, most = 0;
  for (const auto& f : followers)
    if (f.second > most) most = f.second, busiest = f.first;
  const auto& words = kestarin_bench::vocabulary();
  d->previous.assign(words[busiest].utf16.begin(), words[busiest].utf16.end());
  std::u16string typed;
  for (const kestarin_bench::Pair& p : pairs)
    if (p.first == busiest && words[p.second].utf16.size() >= kTypedLetters) {
      typed = words[p.second].utf16;
      break;
    }
  d->follower.assign(typed.begin(), typed.end());
  KeyboardLayout layout;
  if (!layout.load(KESTARIN_SOURCE_DIR "/data/layouts/arabic.txt", &error)) abort();
  for (int i = 0; i < kTypedLetters; i++) {
    std::vector<int> codes = layout.alternatives(typed[i], true);
    codes.resize(kAlternatives, 0);
    d->keys.push_back(codes);
  }
  fprintf(stderr, "busiest previous word: %d followers of %d pairs\n", most, kPairs);
  return *d;
}

// The percentiles of the key press times, in microseconds.
void report(benchmark::State& state, std::vector<double>& micros, long long allocations,
            long long presses, const char* allocationCounter = "allocs_per_press") {
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters[allocationCounter] = presses > 0 ? double(allocations) / presses : 0;
}

void StripKeyPress(benchmark::State& state) {
  const Data& d = data();
  std::string copy = kestarin_bench::copyOf(d.pairs, "strip-bench.db");
  TypingSession session(d.image.data(), (int)d.image.size(), StripWeights::fitted());
  session.open(copy.c_str());
  std::vector<double> micros;
  micros.reserve(1 << 20);
  long long allocations = 0, presses = 0;
  bool warm = false;
  for (auto _ : state) {
    session.moveCursor(nullptr, 0, d.previous.data(), (int)d.previous.size(), nullptr, 0);
    if (warm) kestarin_test::HeapCounter::start();
    for (int i = 0; i < kTypedLetters; i++) {
      auto start = std::chrono::steady_clock::now();
      session.keyPress(d.keys[i].data(), kAlternatives);
      auto end = std::chrono::steady_clock::now();
      if (micros.size() < micros.capacity())
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (warm) {
      allocations += kestarin_test::HeapCounter::stop();
      presses += kTypedLetters;
    }
    warm = true;
    benchmark::DoNotOptimize(session.strip().candidateCount());
  }
  report(state, micros, allocations, presses);
}

// A committed word: the followers of the busiest previous word read and the
// strip ranked before the first letter (moveCursor does what a commit does
// besides learning).
void StripNextWord(benchmark::State& state) {
  const Data& d = data();
  std::string copy = kestarin_bench::copyOf(d.pairs, "strip-bench.db");
  TypingSession session(d.image.data(), (int)d.image.size(), StripWeights::fitted());
  session.open(copy.c_str());
  for (auto _ : state) {
    session.moveCursor(nullptr, 0, d.previous.data(), (int)d.previous.size(), nullptr, 0);
    benchmark::DoNotOptimize(session.strip().candidateCount());
  }
}

// The commit step on the busiest previous word: each iteration commits it
// and then one of its followers, and each commit is timed on its own: it
// learns the pair and the triple in memory, reads the followers of the
// word committed (the busiest word's through the follower cache) and ranks
// the strip before the first letter. Writes are held (they go in batches
// at sentence ends and every 16 words, off this step), so the counters
// give the median and 99th percentile of the in-memory step, and the heap
// allocations per commit after warm-up.
void StripCommitWord(benchmark::State& state) {
  const Data& d = data();
  std::string copy = kestarin_bench::copyOf(d.pairs, "strip-bench.db");
  TypingSession session(d.image.data(), (int)d.image.size(), StripWeights::fitted());
  session.open(copy.c_str());
  session.holdWrites(true);
  std::vector<double> micros;
  micros.reserve(1 << 20);
  long long allocations = 0, commits = 0;
  int stamp = 30000;
  bool warm = false;
  for (auto _ : state) {
    for (const std::vector<unsigned short>* word : {&d.previous, &d.follower}) {
      if (warm) kestarin_test::HeapCounter::start();
      auto start = std::chrono::steady_clock::now();
      session.commitWord(word->data(), (int)word->size(), false, stamp);
      auto end = std::chrono::steady_clock::now();
      if (warm) {
        allocations += kestarin_test::HeapCounter::stop();
        commits++;
      }
      if (micros.size() < micros.capacity())
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    warm = true;
    benchmark::DoNotOptimize(session.strip().candidateCount());
  }
  session.flush();
  report(state, micros, allocations, commits, "allocs_per_commit");
}

// The two dictionaries alone on the same keys: the main search with the
// key presses so far and the context search after the same previous word.
void DictionariesAlone(benchmark::State& state) {
  const Data& d = data();
  StaticWordDictionary main(const_cast<unsigned char*>(d.image.data()), 2, 2, (int)d.image.size());
  ContextDict context(2, 2);
  context.initData(d.pairs.c_str());
  const int maxWords = 16, maxWordLength = 48;
  std::vector<unsigned short> words(maxWords * maxWordLength);
  std::vector<int> scores(maxWords), codes(kTypedLetters * kAlternatives);
  std::vector<unsigned short> previous = d.previous;
  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    for (int n = 1; n <= kTypedLetters; n++) {
      auto start = std::chrono::steady_clock::now();
      for (int p = 0; p < n; p++)
        std::copy(d.keys[p].begin(), d.keys[p].end(), codes.begin() + p * kAlternatives);
      main.getSuggestions(codes.data(), n, words.data(), scores.data(), maxWordLength, maxWords,
                          kAlternatives);
      for (int p = 0; p < n; p++)
        for (int a = 0; a < kAlternatives; a++)
          codes[p * kAlternatives + a] = d.keys[p][a] > 0 ? d.keys[p][a] : -1;
      context.getSuggestions(previous.data(), (int)previous.size(), codes.data(), n, false,
                             words.data(), scores.data(), maxWordLength, maxWords, kAlternatives,
                             30000);
      auto end = std::chrono::steady_clock::now();
      if (micros.size() < micros.capacity())
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  report(state, micros, 0, 0);
}

BENCHMARK(StripKeyPress)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(StripNextWord)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(StripCommitWord)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The context dictionary alone before the first letter after the same word.
void ContextNextWordAlone(benchmark::State& state) {
  const Data& d = data();
  ContextDict context(2, 2);
  context.initData(d.pairs.c_str());
  const int maxWords = 16, maxWordLength = 48;
  std::vector<unsigned short> words(maxWords * maxWordLength);
  std::vector<int> scores(maxWords), codes(1, -1);
  std::vector<unsigned short> previous = d.previous;
  for (auto _ : state) {
    benchmark::DoNotOptimize(context.getSuggestions(previous.data(), (int)previous.size(),
                                                    codes.data(), 0, false, words.data(),
                                                    scores.data(), maxWordLength, maxWords, 1,
                                                    30000));
  }
}
BENCHMARK(ContextNextWordAlone)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(DictionariesAlone)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
