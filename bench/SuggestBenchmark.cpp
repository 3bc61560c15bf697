// SPDX-License-Identifier: Apache-2.0
// Benchmark of StaticWordDictionary::getSuggestions on a real Arabic
// dictionary: typed lengths 1 to 8, with 1 code per position (the key
// pressed) and with 4 (the key and three nearby keys). The typed words are
// prefixes of real words of the list; the nearby keys are letters that real
// words of the list have at the same position, so the neighbours lead into
// populated branches as they do on a keyboard.
//
// Usage: kestarin_suggest_bench [benchmark flags] [WORDLIST]
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/Utf8.h"

namespace {

const int kTypedWords = 64;   // searches cycle through this many typed words
const int kMaxTyped = 8;
const int kMaxWords = 16;
const int kMaxWordLength = 48;

// The compiled dictionary and the typed words of every benchmark.
struct Corpus {
  std::vector<unsigned char> image;
  int wordCount = 0;
  // kTypedWords words of at least kMaxTyped units, UTF-16.
  std::vector<std::vector<unsigned short>> typed;
  // For each typed word and position, three nearby keys.
  std::vector<std::vector<std::vector<unsigned short>>> nearby;
};

Corpus gCorpus;

// Loads and compiles the list, then draws the typed words and their nearby
// keys with a fixed seed. Returns false, after printing why, on failure.
bool loadCorpus(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (text.str().empty()) {
    fprintf(stderr, "kestarin_suggest_bench: cannot read %s\n", path.c_str());
    return false;
  }
  kestarinconime::DictionaryCompiler compiler;
  std::string error;
  if (!compiler.addWordList(text.str(), &error) || !compiler.compile(&gCorpus.image, &error)) {
    fprintf(stderr, "kestarin_suggest_bench: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  gCorpus.wordCount = compiler.wordCount();

  std::vector<std::vector<unsigned short>> words;
  std::istringstream lines(text.str());
  std::string line;
  while (std::getline(lines, line)) {
    size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    std::vector<unsigned short> units;
    if (kestarinconime::utf8ToUtf16(line.data(), tab, &units)) words.push_back(units);
  }
  std::vector<const std::vector<unsigned short>*> longWords;
  for (const auto& w : words) {
    if (w.size() >= (size_t)kMaxTyped) longWords.push_back(&w);
  }
  if (longWords.size() < (size_t)kTypedWords) {
    fprintf(stderr, "kestarin_suggest_bench: too few words of %d letters\n", kMaxTyped);
    return false;
  }
  std::mt19937 random(1256);
  for (int i = 0; i < kTypedWords; i++) {
    const std::vector<unsigned short>& word = *longWords[random() % longWords.size()];
    gCorpus.typed.push_back(word);
    std::vector<std::vector<unsigned short>> keys(kMaxTyped);
    for (int p = 0; p < kMaxTyped; p++) {
      while (keys[p].size() < 3) {
        const std::vector<unsigned short>& other = *longWords[random() % longWords.size()];
        unsigned short c = other[p];
        bool fresh = c != word[p];
        for (unsigned short k : keys[p]) fresh = fresh && k != c;
        if (fresh) keys[p].push_back(c);
      }
    }
    gCorpus.nearby.push_back(keys);
  }
  return true;
}

// state.range(0): typed length; state.range(1): codes per position.
void BM_GetSuggestions(benchmark::State& state) {
  const int typedLength = (int)state.range(0);
  const int alternatives = (int)state.range(1);
  std::vector<std::vector<int>> codes(kTypedWords);
  for (int i = 0; i < kTypedWords; i++) {
    codes[i].assign((size_t)typedLength * alternatives, 0);
    for (int p = 0; p < typedLength; p++) {
      codes[i][(size_t)p * alternatives] = gCorpus.typed[i][p];
      for (int k = 1; k < alternatives; k++) {
        codes[i][(size_t)p * alternatives + k] = gCorpus.nearby[i][p][k - 1];
      }
    }
  }
  kestarinconime::StaticWordDictionary dictionary(gCorpus.image.data(), 2, 2,
                                                  (int)gCorpus.image.size());
  std::vector<int> scratch((size_t)typedLength * alternatives + 1);
  std::vector<unsigned short> outWords((size_t)kMaxWords * kMaxWordLength);
  std::vector<int> scores(kMaxWords);
  long long found = 0;
  int next = 0;
  for (auto _ : state) {
    // The search converts the typed codes in place: give it a fresh copy.
    memcpy(scratch.data(), codes[next].data(), codes[next].size() * sizeof(int));
    found += dictionary.getSuggestions(scratch.data(), typedLength, outWords.data(),
                                       scores.data(), kMaxWordLength, kMaxWords, alternatives);
    benchmark::DoNotOptimize(outWords.data());
    next = (next + 1) % kTypedWords;
  }
  state.counters["words"] = benchmark::Counter((double)found / (double)state.iterations());
  state.counters["dict_words"] = gCorpus.wordCount;
}

}  // namespace

BENCHMARK(BM_GetSuggestions)
    ->ArgNames({"typed", "codes"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8}, {1, 4}})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string path = argc > 1 ? argv[1] : KESTARIN_DEFAULT_WORDLIST;
  if (!loadCorpus(path)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
