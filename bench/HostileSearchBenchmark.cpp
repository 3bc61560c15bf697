// SPDX-License-Identifier: Apache-2.0
// The worst searches known, each at the largest sizes the natives accept
// (jni/NativeLimits.h): hostile main-dictionary images of 4 MiB (a 255-wide
// shared-node lattice, a node that loops to itself) searched so that every
// entry matches every typed alternative and every word ties or beats the
// ones held, the same images through the correction search (whose walk has
// the same budget), and the context dictionary asked with the widest typed
// position. Every search must end within its work budget; each reports the
// work it did (entries decoded, alternatives compared, offer steps).
//
// Usage: kestarin_hostile_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ContextBenchData.h"
#include "context/ContextDict.h"
#include "correction/CorrectionSearch.h"
#include "dictionary/StaticWordDictionary.h"
#include "jni/NativeLimits.h"
#include "support/HandImage.h"

namespace {

using kestarin_test::HandImage;
using kestarinconime::kMaxNativeAlternatives;
using kestarinconime::kMaxNativeTypedLength;
using kestarinconime::kMaxNativeWordLength;
using kestarinconime::kMaxNativeWords;

// The largest image the benchmark builds; the budget of a walk grows with
// the image's length up to the 22-bit address range, so every image is
// padded to this length.
const int kImageBytes = 4 << 20;

// Zero bytes (scrambled) up to offset.
void padTo(HandImage* w, int offset) {
  while (w->offset() < offset) w->byte(0);
}

// The image written so far, padded with unscrambled zeros to kImageBytes.
std::vector<unsigned char> padded(HandImage* w) {
  std::vector<unsigned char> image = w->bytes();
  image.resize(kImageBytes, 0);
  return image;
}

// What a node's 255 entries hold: all the same frequency, so that every word
// ties with the held ones and the buffer measures each slot; rising
// frequencies, so that nearly every word is inserted near the top and the
// held slots move; or no word at all (no entry is terminal), so that the
// walk only decodes.
enum Words { kEqual, kRising, kSilent };

// Entry i of a node of 255: a word of this frequency, or no word (kSilent).
void wordEntry(HandImage* w, Words words, int character, int child, int i) {
  if (words == kSilent) {
    w->entry(character, false, child);
  } else {
    w->entry(character, true, child, words == kEqual ? 200 : 1 + i);
  }
}

int entryBytes(Words words) { return words == kSilent ? 4 : 5; }

// The hostile shapes, each in a 4 MiB image.
enum Shape {
  kLattice,    // 127 levels of 255 entries, every entry leading to the next level
  kSelfLoop,   // a root entry leading to a node whose 255 entries lead back to it
  kLoopAtEnd,  // the same loop as the image's last bytes: its entries are
               // decoded with a bounds check each, as a node that could run
               // past the end must be
};

std::vector<unsigned char> image(Shape shape, int character, Words words) {
  HandImage w;
  const int nodeBytes = 1 + 255 * entryBytes(words);
  if (shape == kLattice) {
    const int levels = 127;
    for (int level = 0; level < levels; level++) {
      int next = level + 1 == levels ? 0 : w.offset() + nodeBytes;
      w.node(255);
      for (int i = 0; i < 255; i++) wordEntry(&w, words, character, next, i);
    }
    return padded(&w);
  }
  const int loop = shape == kSelfLoop ? 1 + 5 : kImageBytes - nodeBytes;
  w.node(1);
  w.entry(character, true, loop, 1);
  padTo(&w, loop);
  w.node(255);
  for (int i = 0; i < 255; i++) wordEntry(&w, words, character, loop, i);
  return padded(&w);
}

// The image of shape and words spelling 'a', built on first use and kept
// for every benchmark that searches it.
std::vector<unsigned char>& hostileImage(Shape shape, Words words) {
  static std::vector<unsigned char> images[3][3];
  std::vector<unsigned char>& bytes = images[shape][words];
  if (bytes.empty()) bytes = image(shape, 'a', words);
  return bytes;
}

// typedLength positions of kMaxNativeAlternatives codes, every code the
// character the hostile images spell.
std::vector<int> sameCodes(int typedLength, int character) {
  return std::vector<int>((size_t)typedLength * kMaxNativeAlternatives, character);
}

// One main search over image, at the largest sizes the natives accept.
void runMain(benchmark::State& state, const std::vector<unsigned char>& image,
             const std::vector<int>& typed, int typedLength) {
  kestarinconime::StaticWordDictionary dictionary(const_cast<unsigned char*>(image.data()), 2,
                                                  2, (int)image.size());
  std::vector<int> codes(typed.size());
  std::vector<unsigned short> words((size_t)kMaxNativeWords * kMaxNativeWordLength);
  std::vector<int> scores(kMaxNativeWords);
  int found = 0;
  for (auto _ : state) {
    codes = typed;
    found = dictionary.getSuggestions(codes.data(), typedLength, words.data(), scores.data(),
                                      kMaxNativeWordLength, kMaxNativeWords,
                                      kMaxNativeAlternatives);
    benchmark::DoNotOptimize(words.data());
  }
  state.counters["words"] = found;
  state.counters["entries"] = (double)dictionary.work.entries;
  state.counters["descents"] = (double)dictionary.work.descents;
  state.counters["compares"] = (double)dictionary.work.comparisons;
  state.counters["offer_steps"] = (double)dictionary.work.offerSteps;
}

// One hostile image searched with typed lengths 1 (a completion of depth
// 20), 7 (the full depth of 127 letters) and the largest accepted (every
// position matched by all its alternatives, down to the last level).
void BM_HostileImage(benchmark::State& state) {
  const Shape shape = (Shape)state.range(0);
  const Words words = (Words)state.range(1);
  const int typedLength = (int)state.range(2);
  std::vector<unsigned char>& bytes = hostileImage(shape, words);
  runMain(state, bytes, sameCodes(typedLength, 'a'), typedLength);
}

// The hostile images through the correction search, the same sizes.
void BM_HostileCorrections(benchmark::State& state) {
  const Shape shape = (Shape)state.range(0);
  const Words words = (Words)state.range(1);
  const int typedLength = (int)state.range(2);
  std::vector<unsigned char>& bytes = hostileImage(shape, words);
  kestarinconime::StaticWordDictionary dictionary(bytes.data(), 2, 2, (int)bytes.size());
  const std::vector<int> typed = sameCodes(typedLength, 'a');
  std::vector<int> codes(typed.size());
  std::vector<unsigned short> out((size_t)kMaxNativeWords * kMaxNativeWordLength);
  std::vector<int> scores(kMaxNativeWords), masks(kMaxNativeWords);
  int found = 0;
  long long work = 0;
  for (auto _ : state) {
    codes = typed;
    kestarinconime::CorrectionSearch search(&dictionary);
    found = search.getCorrections(codes.data(), typedLength, out.data(), scores.data(),
                                  masks.data(), kMaxNativeWordLength, kMaxNativeWords,
                                  kMaxNativeAlternatives);
    work = search.workDone();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["words"] = found;
  state.counters["work"] = (double)work;
}

// The context dictionary of 10^5 pairs asked for the followers of no word
// (every first word is a candidate) or of the benchmark's previous word,
// with the widest typed position: every alternative the same letter, or 32
// different letters (the Arabic letters from U+0627 on), each alternative a
// pattern matched against the tree.
void BM_ContextWidestPosition(benchmark::State& state) {
  const bool withPrevious = state.range(0) != 0;
  const bool distinct = state.range(1) != 0;
  const kestarin_bench::Question& q = kestarin_bench::question();
  kestarinconime::ContextDict dict(2, 2);
  dict.initData(kestarin_bench::pairsFile(100000).c_str());
  std::vector<int> typed((size_t)kMaxNativeAlternatives, q.letters[0]);
  if (distinct) {
    for (int a = 0; a < kMaxNativeAlternatives; a++) typed[a] = 0x0627 + a;
  }
  std::vector<int> codes(typed.size());
  std::vector<unsigned short> previous(q.previous.begin(), q.previous.end());
  std::vector<unsigned short> words((size_t)kMaxNativeWords * kMaxNativeWordLength);
  std::vector<int> scores(kMaxNativeWords);
  int found = 0;
  for (auto _ : state) {
    codes = typed;
    found = dict.getSuggestions(previous.data(), withPrevious ? (int)previous.size() : 0,
                                codes.data(), 1, false, words.data(), scores.data(),
                                kMaxNativeWordLength, kMaxNativeWords, kMaxNativeAlternatives,
                                40000);
    benchmark::DoNotOptimize(words.data());
  }
  state.counters["words"] = found;
}

}  // namespace

BENCHMARK(BM_HostileImage)
    ->ArgNames({"shape", "words", "typed"})
    ->ArgsProduct({{kLattice, kSelfLoop, kLoopAtEnd},
                   {kEqual, kRising, kSilent},
                   {1, 7, kMaxNativeTypedLength}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileCorrections)
    ->ArgNames({"shape", "words", "typed"})
    ->ArgsProduct({{kLattice, kSelfLoop, kLoopAtEnd},
                   {kEqual, kRising, kSilent},
                   {1, 7, kMaxNativeTypedLength}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContextWidestPosition)
    ->ArgNames({"previous", "distinct"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
