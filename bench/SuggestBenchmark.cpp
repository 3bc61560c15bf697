// SPDX-License-Identifier: Apache-2.0
// Benchmark of StaticWordDictionary::getSuggestions on a real Arabic
// dictionary: typed lengths 1 to 8, with 1 code per position (the key
// pressed) and with 4 (the key and three nearby keys). The typed words are
// prefixes of real words of the list; the nearby keys are letters that real
// words of the list have at the same position, so the neighbours lead into
// populated branches as they do on a keyboard.
//
// Beside it, CorrectionSearch::getCorrections and the dictionary's own
// search on the same typing errors: frequent words of the list typed
// whole, each with one error of a kind (none, a letter left out, a letter
// typed twice, two letters exchanged, one random letter too many), every
// typed letter with the nearby keys of the Arabic layout
// (data/layouts/arabic.txt), as the keyboard passes them, five results.
// With hunspell (libhunspell-dev at build time) the same typed words go to
// hunspell's spell and, for a word it refuses, suggest.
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

#ifdef KESTARIN_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif

#include "correction/CorrectionSearch.h"
#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/Utf8.h"
#include "tools/KeyboardLayout.h"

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
  // Frequent words of the list (UTF-16), the typed words of the error benchmarks.
  std::vector<std::vector<unsigned short>> frequent;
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
  // The list stands most frequent first.
  for (size_t i = 0; i < words.size() && i < 20000; i++) {
    if (words[i].size() >= 2) gCorpus.frequent.push_back(words[i]);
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

// The typing errors of the error benchmarks.
enum Error { kNone, kOmitted, kDoubled, kSwapped, kInserted };

// One typed word of an error benchmark: typed codes with the layout's
// nearby keys (0 after the last code of a position), and what was typed.
struct ErrorCase {
  std::vector<int> codes;
  int typedLength;
  int width;
  std::string utf8;
};

// 4 x kTypedWords frequent words, each with one error of the kind drawn
// with a fixed seed.
std::vector<ErrorCase> errorCases(Error error) {
  kestarinconime::KeyboardLayout layout;
  std::string problem;
  if (!layout.load(KESTARIN_ARABIC_LAYOUT, &problem)) {
    fprintf(stderr, "kestarin_suggest_bench: %s\n", problem.c_str());
    return {};
  }
  std::mt19937 random(26 + error);
  std::vector<ErrorCase> cases;
  for (int i = 0; i < kTypedWords * 4; i++) {
    std::vector<unsigned short> typed = gCorpus.frequent[random() % gCorpus.frequent.size()];
    size_t at = random() % typed.size();
    if (error == kOmitted && typed.size() > 2) typed.erase(typed.begin() + (long)at);
    if (error == kDoubled) typed.insert(typed.begin() + (long)at, typed[at]);
    if (error == kSwapped && at + 1 < typed.size()) std::swap(typed[at], typed[at + 1]);
    if (error == kInserted) {
      typed.insert(typed.begin() + (long)at, (unsigned short)(0x0628 + random() % 20));
    }
    std::vector<unsigned> letters(typed.begin(), typed.end());
    size_t width = 1;
    for (unsigned c : letters) width = std::max(width, layout.alternatives(c, true).size() + 1);
    ErrorCase c;
    layout.typedCodes(letters, (int)width, true, 0, &c.codes);
    c.codes.push_back(0);
    c.typedLength = (int)typed.size();
    c.width = (int)width;
    kestarinconime::utf16ToUtf8(typed.data(), (int)typed.size(), &c.utf8);
    cases.push_back(c);
  }
  return cases;
}

// state.range(0): the error; state.range(1): 1 for the correction search,
// 0 for the dictionary's own search.
void BM_TypingErrors(benchmark::State& state) {
  const std::vector<ErrorCase> cases = errorCases((Error)state.range(0));
  if (cases.empty()) {
    state.SkipWithError("no layout");
    return;
  }
  const bool corrections = state.range(1) != 0;
  kestarinconime::StaticWordDictionary dictionary(gCorpus.image.data(), 2, 2,
                                                  (int)gCorpus.image.size());
  std::vector<int> scratch;
  std::vector<unsigned short> outWords((size_t)kMaxWords * kMaxWordLength);
  std::vector<int> scores(kMaxWords), masks(kMaxWords);
  long long found = 0, work = 0;
  size_t next = 0;
  for (auto _ : state) {
    const ErrorCase& c = cases[next];
    scratch = c.codes;
    if (corrections) {
      kestarinconime::CorrectionSearch search(&dictionary);
      found += search.getCorrections(scratch.data(), c.typedLength, outWords.data(), scores.data(),
                                     masks.data(), kMaxWordLength, 5, c.width);
      work += search.workDone();
    } else {
      found += dictionary.getSuggestions(scratch.data(), c.typedLength, outWords.data(),
                                         scores.data(), kMaxWordLength, 5, c.width);
    }
    benchmark::DoNotOptimize(outWords.data());
    next = (next + 1) % cases.size();
  }
  state.counters["words"] = benchmark::Counter((double)found / (double)state.iterations());
  if (corrections)
    state.counters["work"] = benchmark::Counter((double)work / (double)state.iterations());
}

#ifdef KESTARIN_HAVE_HUNSPELL
// hunspell-ar on the same typed words.
void BM_TypingErrorsHunspell(benchmark::State& state) {
  const std::vector<ErrorCase> cases = errorCases((Error)state.range(0));
  static Hunspell hunspell("/usr/share/hunspell/ar.aff", "/usr/share/hunspell/ar.dic");
  size_t next = 0;
  long long found = 0;
  for (auto _ : state) {
    const std::string& typed = cases[next].utf8;
    if (!hunspell.spell(typed)) found += (long long)hunspell.suggest(typed).size();
    next = (next + 1) % cases.size();
  }
  state.counters["words"] = benchmark::Counter((double)found / (double)state.iterations());
}
#endif

}  // namespace

BENCHMARK(BM_TypingErrors)
    ->ArgNames({"error", "corrections"})
    ->ArgsProduct({{kNone, kOmitted, kDoubled, kSwapped, kInserted}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
#ifdef KESTARIN_HAVE_HUNSPELL
BENCHMARK(BM_TypingErrorsHunspell)
    ->ArgNames({"error"})
    ->Arg(kNone)->Arg(kOmitted)->Arg(kDoubled)->Arg(kSwapped)->Arg(kInserted)
    ->Unit(benchmark::kMillisecond);
#endif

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
