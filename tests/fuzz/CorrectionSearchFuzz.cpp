// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the correction search over images it did not make itself.
//
// The first input byte chooses the image: even, the rest of the input after
// the search parameters and typed codes is a raw image of arbitrary bytes
// (the layout of DictionaryImageFuzz's raw mode, whose seeds serve here
// too); odd, the rest is a small word list of a 6-letter alphabet that
// DictionaryCompiler turns into an image, so that edits meet words. The
// search must stay inside the image and its arrays, keep its work within
// the budget (give or take the last offer), leave the arrays in the
// buffer's shape with only the four edit bits in the masks, and give the
// same result twice. On an image that passed the structural check, the
// walk that leaves hopeless entries gives what the walk without that gives.
#include <string.h>

#include <algorithm>
#include <set>
#include <vector>

#include "FuzzInput.h"
#include "correction/CorrectionSearch.h"
#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"

using kestarin_fuzz::FuzzInput;
using kestarinconime::CorrectionSearch;
using kestarinconime::StaticWordDictionary;

namespace {

struct Results {
  int count;
  std::vector<int> scores;
  std::vector<int> masks;
  std::vector<unsigned short> words;
  bool spent;
  bool operator==(const Results& o) const {
    return count == o.count && scores == o.scores && masks == o.masks && words == o.words;
  }
};

// The costliest offer: every id and slot compared, every held word compared
// and measured, every slot moved, at the largest sizes of this target.
const long long kLastOffer = 4 * 128 + 128 * 49;

Results correct(StaticWordDictionary* dict, const std::vector<int>& codes, int typedLength,
                int maxWordLength, int maxWords, int maxAlternatives) {
  std::vector<int> typed(codes);
  Results r;
  const size_t words = maxWords > 0 ? (size_t)maxWords : 0;
  const size_t width = maxWordLength > 0 ? (size_t)maxWordLength : 0;
  r.scores.assign(words + 1, 0x5A5A5A5A);
  r.masks.assign(words + 1, 0x5A5A5A5A);
  r.words.assign(words * width + 1, 0x5A5A);
  CorrectionSearch search(dict);
  r.count = search.getCorrections(typed.empty() ? nullptr : typed.data(), typedLength,
                                  r.words.data(), r.scores.data(), r.masks.data(), maxWordLength,
                                  maxWords, maxAlternatives);
  r.spent = search.budgetSpent();
  const long long budget = kestarinconime::kEntryBudgetBase +
                           (long long)kestarinconime::kEntryBudgetPerByte * dict->imageLength;
  FUZZ_CHECK(search.workDone() <= budget + kLastOffer, "work %lld, budget %lld",
             search.workDone(), budget);
  FUZZ_CHECK(r.scores[words] == 0x5A5A5A5A && r.masks[words] == 0x5A5A5A5A,
             "written past maxWords");
  FUZZ_CHECK(r.words[words * width] == 0x5A5A, "unit written past the slots");
  if (maxWords <= 0 || maxWordLength <= 0) {
    FUZZ_CHECK(r.count == 0, "count %d without room", r.count);
    return r;
  }
  FUZZ_CHECK(r.count >= 0 && r.count <= std::min(maxWords, 127), "count %d", r.count);
  std::set<std::vector<unsigned short>> seen;
  for (int k = 0; k < (int)words; k++) {
    const unsigned short* slot = &r.words[(size_t)k * width];
    if (k >= r.count) {
      FUZZ_CHECK(r.scores[k] == 0 && r.masks[k] == 0, "slot %d past the count", k);
      for (size_t i = 0; i < width; i++) FUZZ_CHECK(slot[i] == 0, "slot %d past the count", k);
      continue;
    }
    FUZZ_CHECK(r.scores[k] > 0, "slot %d score %d", k, r.scores[k]);
    if (k > 0) FUZZ_CHECK(r.scores[k] <= r.scores[k - 1], "scores rise at slot %d", k);
    FUZZ_CHECK((r.masks[k] & ~15) == 0, "slot %d mask %d", k, r.masks[k]);
    size_t length = 0;
    while (length < width && slot[length] != 0) length++;
    FUZZ_CHECK(length < width, "slot %d not zero-terminated", k);
    FUZZ_CHECK(seen.insert(std::vector<unsigned short>(slot, slot + length)).second,
               "slot %d holds a word twice", k);
  }
  return r;
}

std::vector<uint8_t> compiledImage(FuzzInput& in) {
  static const unsigned short kAlphabet[] = {'a', 'b', 'c', 0x0628, 0x062A, 0x0645};
  kestarinconime::DictionaryCompiler compiler;
  std::set<std::vector<unsigned short>> words;
  const int count = in.range(1, 60);
  for (int w = 0; w < count; w++) {
    std::vector<unsigned short> word(in.range(1, 9));
    for (unsigned short& u : word) u = kAlphabet[in.byte() % 6];
    const int frequency = in.byte();
    std::string error;
    if (words.insert(word).second) {
      FUZZ_CHECK(compiler.addWord(word, frequency, w + 1, &error), "addWord: %s", error.c_str());
    }
  }
  std::vector<unsigned char> image;
  std::string error;
  FUZZ_CHECK(compiler.compile(&image, &error), "compile: %s", error.c_str());
  return std::vector<uint8_t>(image.begin(), image.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const bool compiled = in.byte() % 2 == 1;
  const int typedLength = in.range(-1, 24);
  const int maxAlternatives = in.range(-1, 6);
  const int maxWords = in.range(-1, 130);
  const int maxWordLength = in.range(-1, 48);
  const int typedLetterMultiplier = in.range(0, 4);
  const int fullWordMultiplier = in.range(0, 4);
  std::vector<int> codes;
  const int codeCount = typedLength > 0 && maxAlternatives > 0 ? typedLength * maxAlternatives : 0;
  for (int i = 0; i < codeCount; i++) {
    const uint8_t kind = in.byte();
    if (compiled) {
      static const int kCodes[] = {'a', 'b', 'c', 0x0628, 0x062A, 0x0645, 0, 'A'};
      codes.push_back(kCodes[kind % 8]);
    } else {
      codes.push_back(kind < 160 ? (int)in.byte() : kind < 200 ? (int)in.u16() : in.i32());
    }
  }
  std::vector<uint8_t> image = compiled ? compiledImage(in) : in.rest();
  // Exactly the image's bytes on the heap, so that ASan sees any read past them.
  uint8_t* block = new uint8_t[image.empty() ? 1 : image.size()];
  if (!image.empty()) memcpy(block, image.data(), image.size());
  StaticWordDictionary dict(block, typedLetterMultiplier, fullWordMultiplier, (int)image.size());
  Results first = correct(&dict, codes, typedLength, maxWordLength, maxWords, maxAlternatives);
  Results second = correct(&dict, codes, typedLength, maxWordLength, maxWords, maxAlternatives);
  FUZZ_CHECK(first == second, "the same search gave two results");
  if (dict.imageCheck.passed && !first.spent) {
    dict.imageCheck.passed = false;
    Results walked = correct(&dict, codes, typedLength, maxWordLength, maxWords, maxAlternatives);
    FUZZ_CHECK(walked.spent || walked == first, "leaving hopeless entries changed the result");
  }
  delete[] block;
  return 0;
}
