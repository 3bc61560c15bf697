// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the main dictionary over images it did not make itself.
//
// The first input byte chooses the mode:
//  - even: the rest of the input is read as search parameters, typed codes,
//    a word to look up and, last, a raw dictionary image of arbitrary
//    bytes. isValidWord and getSuggestions must stay inside the image,
//    terminate, and leave the result arrays in the buffer's shape: at most
//    min(maxWords, 127) words, scores positive and not increasing, every
//    slot zero-terminated, the slots after the count zero. The same search
//    run twice gives the same result. When the image passes the structural
//    check, the fast walk and the fully checked walk give the same result.
//  - odd: the input is a small word list (letters of a 12-letter alphabet,
//    Latin and Arabic) that DictionaryCompiler turns into an image; a
//    std::map of the words is the model. Every listed word is found, words
//    not listed are not, and a search with typed codes drawn from the same
//    alphabet returns exactly the model's best candidates with the scores
//    that the scoring rule gives them. The image passes the structural
//    check, and its fast walk and its fully checked walk agree.
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "FuzzInput.h"
#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"

using kestarin_fuzz::FuzzInput;
using kestarinconime::DictionaryCompiler;
using kestarinconime::StaticWordDictionary;

namespace {

typedef std::vector<unsigned short> Word;

// The result arrays of one search.
struct Results {
  int count;
  std::vector<int> scores;
  std::vector<unsigned short> words;
};

// Runs one search with fresh copies of the typed codes (the search converts
// them in place) and checks the buffer's shape.
Results search(StaticWordDictionary* dict, const std::vector<int>& codes, int typedLength,
               int maxWordLength, int maxWords, int maxAlternatives) {
  std::vector<int> typed(codes);
  Results r;
  size_t words = maxWords > 0 ? (size_t)maxWords : 0;
  size_t width = maxWordLength > 0 ? (size_t)maxWordLength : 0;
  r.scores.assign(words + 1, 0x5A5A5A5A);
  r.words.assign(words * width + 1, 0x5A5A);
  r.count = dict->getSuggestions(typed.empty() ? nullptr : typed.data(), typedLength,
                                 r.words.data(), r.scores.data(), maxWordLength, maxWords,
                                 maxAlternatives);
  int cap = std::min(maxWords, 127);
  if (maxWords <= 0 || maxWordLength <= 0) {
    FUZZ_CHECK(r.count == 0, "count %d with maxWords %d maxWordLength %d", r.count, maxWords,
               maxWordLength);
    return r;
  }
  FUZZ_CHECK(r.count >= 0 && r.count <= cap, "count %d, cap %d", r.count, cap);
  for (int k = 0; k < (int)words; k++) {
    const unsigned short* slot = &r.words[(size_t)k * width];
    if (k < r.count) {
      FUZZ_CHECK(r.scores[k] > 0, "slot %d score %d", k, r.scores[k]);
      if (k > 0) FUZZ_CHECK(r.scores[k] <= r.scores[k - 1], "scores rise at slot %d", k);
      bool terminated = false;
      for (size_t i = 0; i < width && !terminated; i++) terminated = slot[i] == 0;
      FUZZ_CHECK(terminated, "slot %d not zero-terminated", k);
    } else {
      FUZZ_CHECK(r.scores[k] == 0, "slot %d past the count has score %d", k, r.scores[k]);
      for (size_t i = 0; i < width; i++) FUZZ_CHECK(slot[i] == 0, "slot %d past the count", k);
    }
  }
  FUZZ_CHECK(r.scores[words] == 0x5A5A5A5A, "score written past maxWords");
  FUZZ_CHECK(r.words[words * width] == 0x5A5A, "unit written past the slots");
  return r;
}

// On an image that passed the structural check: the same search over the
// same image with the fully checked walk gives exactly the same result,
// unless that walk ran out of its work budget.
void compareWithCheckedWalk(const uint8_t* image, int length, int typedLetterMultiplier,
                            int fullWordMultiplier, const Results& fast,
                            const std::vector<int>& codes, int typedLength, int maxWordLength,
                            int maxWords, int maxAlternatives) {
  StaticWordDictionary checked(const_cast<uint8_t*>(image), typedLetterMultiplier,
                               fullWordMultiplier, length);
  checked.imageCheck.passed = false;
  Results slow = search(&checked, codes, typedLength, maxWordLength, maxWords, maxAlternatives);
  // A checked walk that spent its work budget stopped early; the fast walk
  // has none to spend (a checked image bounds it), so only a walk that
  // finished can be compared.
  if (checked.entryBudget <= 0) return;
  FUZZ_CHECK(fast.count == slow.count && fast.scores == slow.scores && fast.words == slow.words,
             "the fast walk and the checked walk differ (count %d and %d)", fast.count,
             slow.count);
}

void fuzzRawImage(FuzzInput& in) {
  int typedLength = in.range(-1, 24);
  int maxAlternatives = in.range(-1, 6);
  int maxWords = in.range(-1, 130);
  int maxWordLength = in.range(-1, 48);
  int typedLetterMultiplier = in.range(0, 4);
  int fullWordMultiplier = in.range(0, 4);
  std::vector<int> codes;
  int codeCount = typedLength > 0 && maxAlternatives > 0 ? typedLength * maxAlternatives : 0;
  for (int i = 0; i < codeCount; i++) {
    uint8_t kind = in.byte();
    // Mostly small codes, so that they meet image characters often.
    codes.push_back(kind < 160 ? (int)in.byte() : kind < 200 ? (int)in.u16() : in.i32());
  }
  Word word(in.range(0, 12));
  for (unsigned short& u : word) u = in.byte() < 200 ? in.byte() : in.u16();
  std::vector<uint8_t> image = in.rest();
  // Exactly the image's bytes on the heap, so that ASan sees any read past them.
  uint8_t* block = new uint8_t[image.empty() ? 1 : image.size()];
  if (!image.empty()) memcpy(block, image.data(), image.size());

  StaticWordDictionary dict(block, typedLetterMultiplier, fullWordMultiplier, (int)image.size());
  bool found = dict.isValidWord(word.empty() ? nullptr : word.data(), (int)word.size());
  FUZZ_CHECK(!found || !word.empty(), "the empty word was found");
  Results first = search(&dict, codes, typedLength, maxWordLength, maxWords, maxAlternatives);
  Results second = search(&dict, codes, typedLength, maxWordLength, maxWords, maxAlternatives);
  FUZZ_CHECK(first.count == second.count && first.scores == second.scores &&
                 first.words == second.words,
             "the same search gave two results");
  if (dict.imageCheck.passed) {
    compareWithCheckedWalk(block, (int)image.size(), typedLetterMultiplier, fullWordMultiplier,
                           first, codes, typedLength, maxWordLength, maxWords, maxAlternatives);
  }
  delete[] block;
}

// The alphabet of the compiled mode: Latin and Arabic letters in UTF-16.
const unsigned short kAlphabet[] = {'a', 'b', 'c', 'd', 'e', 'f',
                                    0x0628, 0x062A, 0x0645, 0x0646, 0x0644, 0x0627};
const int kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0];

void fuzzCompiledImage(FuzzInput& in) {
  std::map<Word, int> model;
  DictionaryCompiler compiler;
  int wordCount = in.range(1, 40);
  for (int w = 0; w < wordCount; w++) {
    Word word(in.range(1, 8));
    for (unsigned short& u : word) u = kAlphabet[in.byte() % kAlphabetSize];
    int frequency = in.byte();
    if (model.count(word)) continue;
    std::string error;
    FUZZ_CHECK(compiler.addWord(word, frequency, w + 1, &error), "addWord: %s", error.c_str());
    model[word] = frequency;
  }
  std::vector<unsigned char> image;
  std::string error;
  FUZZ_CHECK(compiler.compile(&image, &error), "compile: %s", error.c_str());
  uint8_t* block = new uint8_t[image.size()];
  memcpy(block, image.data(), image.size());
  int typedLetterMultiplier = in.range(1, 4);
  int fullWordMultiplier = in.range(1, 4);
  StaticWordDictionary dict(block, typedLetterMultiplier, fullWordMultiplier, (int)image.size());
  FUZZ_CHECK(dict.imageCheck.passed && dict.imageCheck.sortedByBest,
             "a compiled image failed the structural check");

  // Lookups: every stored word in the dictionary's alphabet, and its
  // prefixes and one-letter extensions, which are found only when stored.
  kestarinconime::UnicodeHelper helper;
  for (const auto& entry : model) {
    Word probe = entry.first;
    for (size_t cut = 1; cut <= probe.size() + 1; cut++) {
      Word w(probe.begin(), probe.begin() + std::min(cut, probe.size()));
      if (cut > probe.size()) w.push_back(kAlphabet[cut % kAlphabetSize]);
      Word alphabetWord(w);
      for (unsigned short& u : alphabetWord) u = (unsigned short)helper.UnicodeToAnsi1256(u);
      bool found = dict.isValidWord(alphabetWord.data(), (int)alphabetWord.size());
      FUZZ_CHECK(found == (model.count(w) == 1), "isValidWord of a %zu-unit word: %d", w.size(),
                 found);
    }
  }

  // One search: typed positions of the alphabet's letters, a position's list
  // ending early at a 0 code. The codes of a position are distinct: a code
  // listed twice makes the walk offer the same entries twice, and the
  // buffer takes a second arrival whose first one went into a full buffer
  // (its id unrecorded) once more, so the word can stand twice in the
  // result. That is the buffer's documented rule, which this model does not
  // follow; the raw mode still runs such lists.
  int typedLength = in.range(1, 5);
  int maxAlternatives = in.range(1, 3);
  int maxWords = in.range(1, 12);
  int maxWordLength = in.range(2, 10);
  std::vector<int> codes;
  std::vector<std::vector<unsigned short>> alternatives(typedLength);
  for (int p = 0; p < typedLength; p++) {
    bool ended = false;
    for (int j = 0; j < maxAlternatives; j++) {
      uint8_t b = in.byte();
      int code = (j > 0 && b % 5 == 0) ? 0 : kAlphabet[b % kAlphabetSize];
      if (std::find(alternatives[p].begin(), alternatives[p].end(), code) !=
          alternatives[p].end()) {
        code = 0;
      }
      codes.push_back(code);
      if (code == 0) ended = true;
      if (!ended) alternatives[p].push_back((unsigned short)code);
    }
  }
  // The model's candidates: stored words at least as long as the typed
  // input whose letter at each typed position is one of that position's
  // codes, except the word that is exactly the keys pressed (the search
  // never offers it as a full word), with a positive frequency and short
  // enough for a slot.
  struct Candidate {
    Word word;
    int score;
  };
  std::vector<Candidate> candidates;
  for (const auto& entry : model) {
    const Word& w = entry.first;
    if ((int)w.size() < typedLength || (int)w.size() >= maxWordLength || entry.second == 0) {
      continue;
    }
    bool matches = true, asTyped = (int)w.size() == typedLength;
    int score = entry.second;
    for (int p = 0; p < typedLength && matches; p++) {
      const std::vector<unsigned short>& alts = alternatives[p];
      matches = std::find(alts.begin(), alts.end(), w[p]) != alts.end();
      if (w[p] == alts[0]) {
        score *= typedLetterMultiplier;
      } else {
        asTyped = false;
      }
    }
    if (!matches || asTyped) continue;
    if ((int)w.size() == typedLength) score *= fullWordMultiplier;
    candidates.push_back({w, score});
  }
  Results r = search(&dict, codes, typedLength, maxWordLength, maxWords, maxAlternatives);
  compareWithCheckedWalk(block, (int)image.size(), typedLetterMultiplier, fullWordMultiplier, r,
                         codes, typedLength, maxWordLength, maxWords, maxAlternatives);
  int expected = std::min((int)candidates.size(), maxWords);
  FUZZ_CHECK(r.count == expected, "count %d, model %d", r.count, expected);
  std::vector<int> modelScores;
  for (const Candidate& c : candidates) modelScores.push_back(c.score);
  std::sort(modelScores.rbegin(), modelScores.rend());
  for (int k = 0; k < r.count; k++) {
    Word got;
    for (const unsigned short* u = &r.words[(size_t)k * maxWordLength]; *u != 0; u++) {
      got.push_back(*u);
    }
    auto it = std::find_if(candidates.begin(), candidates.end(),
                           [&](const Candidate& c) { return c.word == got; });
    FUZZ_CHECK(it != candidates.end(), "slot %d holds a word the model does not offer", k);
    FUZZ_CHECK(it->score == r.scores[k], "slot %d score %d, model %d", k, r.scores[k], it->score);
    FUZZ_CHECK(r.scores[k] == modelScores[k], "slot %d score %d, model's %d-th best %d", k,
               r.scores[k], k, modelScores[k]);
    candidates.erase(it);
  }
  delete[] block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  if (in.byte() % 2 == 0) {
    fuzzRawImage(in);
  } else {
    fuzzCompiledImage(in);
  }
  return 0;
}
