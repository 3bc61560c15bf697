// The suggestion search against a literal model of its rules, on random
// dictionaries and random typed codes. The search decodes whole nodes
// without per-byte checks, walks completions in a loop of their own,
// refuses hopeless candidates before the duplicate test and converts only
// the held result slots; the model does none of that. Every unit of the
// result slots (also those after a word's terminating zero, which hold what
// a longer word left there), every score, the count and the converted typed
// codes must come out the same.
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <set>
#include <vector>

#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/UnicodeHelper.h"

namespace {

using kestarinconime::DictionaryCompiler;
using kestarinconime::StaticWordDictionary;
using kestarinconime::UnicodeHelper;

// The search as its rules read, over a well-formed image: every field
// decoded byte by byte, every candidate through the duplicate test, the
// held-word test and the slot scan, every slot converted back.
class ModelSearch {
 public:
  ModelSearch(const std::vector<unsigned char>& image, int typedLetterMultiplier,
              int fullWordMultiplier)
      : image_(image), typedLetter_(typedLetterMultiplier), fullWord_(fullWordMultiplier) {}

  int run(int* codes, int typedLength, unsigned short* outWords, int* scores, int maxWordLength,
          int maxWords, int maxAlternatives) {
    codes_ = codes;
    typedLength_ = typedLength;
    outWords_ = outWords;
    scores_ = scores;
    maxWordLength_ = maxWordLength;
    slots_ = maxWords > 127 ? 127 : maxWords;
    maxAlternatives_ = maxAlternatives;
    firstCapital_ = 0;
    wordCount_ = 0;
    memset(scores, 0, sizeof(int) * maxWords);
    memset(outWords, 0, sizeof(unsigned short) * maxWords * maxWordLength);
    helper_.ConvertUnicodeTo1256_2B(codes, typedLength * maxAlternatives);
    int maxDepth = 20 * typedLength > 127 ? 127 : 20 * typedLength;
    walk(0, 0, maxDepth, false, 1, 0);
    helper_.Convert1256_2BToUnicode(outWords, maxWords * maxWordLength);
    return wordCount_;
  }

 private:
  static int product(int a, int b) { return (int)((unsigned)a * (unsigned)b); }
  int byteAt(int q) const { return (image_[q] ^ q) & 0xFF; }

  bool addWord(int length, int score, int id) {
    if (length >= maxWordLength_) return false;
    for (int k = 0; k < wordCount_; k++) {
      if (ids_[k] == id) return false;
    }
    // A word held already keeps the better score: the slot it held gives way
    // to the slots above the new place, which move down one.
    for (int j = 0; j < wordCount_; j++) {
      const unsigned short* slot = outWords_ + j * maxWordLength_;
      if (memcmp(slot, word_, sizeof(unsigned short) * length) != 0 || slot[length] != 0) continue;
      if (score <= scores_[j]) return false;
      int k = 0;
      while (!(score > scores_[k] || (score == scores_[k] && length < wideLength(k)))) k++;
      moveDownAndPut(k, j, length, score);
      return true;
    }
    ids_[wordCount_] = id;
    int k = 0;
    for (; k < slots_; k++) {
      unsigned short* slot = outWords_ + k * maxWordLength_;
      int held = 0;
      while (slot[held] != 0) held++;
      if (score > scores_[k] || (score == scores_[k] && length < held)) break;
    }
    if (k == slots_) return false;
    moveDownAndPut(k, slots_ - 1, length, score);
    if (wordCount_ < slots_) wordCount_++;
    return true;
  }

  // Slots k .. last-1 one down (slot last is overwritten), then the word in
  // slot k.
  void moveDownAndPut(int k, int last, int length, int score) {
    for (int m = last; m > k; m--) {
      scores_[m] = scores_[m - 1];
      memcpy(outWords_ + m * maxWordLength_, outWords_ + (m - 1) * maxWordLength_,
             sizeof(unsigned short) * maxWordLength_);
    }
    scores_[k] = score;
    memcpy(outWords_ + k * maxWordLength_, word_, sizeof(unsigned short) * length);
    outWords_[k * maxWordLength_ + length] = 0;
  }

  int wideLength(int k) const {
    const unsigned short* slot = outWords_ + k * maxWordLength_;
    int held = 0;
    while (slot[held] != 0) held++;
    return held;
  }

  bool sameAsTyped(int length) const {
    if (length != typedLength_) return false;
    for (int k = 0; k < length; k++) {
      if (word_[k] != codes_[k * maxAlternatives_]) return false;
    }
    return true;
  }

  void walk(int pos, int depth, int maxDepth, bool completion, int multiplier, int inputIndex) {
    if (depth > maxDepth) return;
    int n = byteAt(pos);
    int p = pos + 1;
    int* codes = nullptr;
    if (inputIndex >= typedLength_) {
      completion = true;
    } else {
      codes = codes_ + inputIndex * maxAlternatives_;
      if (depth == 0 && codes[0] >= 0x41 && codes[0] <= 0x5A) {
        firstCapital_ = 1;
        codes[0] = helper_.toLowerCase((unsigned short)codes[0]);
      }
    }
    for (int i = 0; i < n; i++) {
      int c = byteAt(p++);
      if (c == 0xFF) {
        c = image_[p] * 256 + image_[p + 1];
        p += 2;
      }
      bool terminal = (byteAt(p) & 0x80) != 0;
      int address = (byteAt(p) & 0x3F) * 65536 + byteAt(p + 1) * 256 + byteAt(p + 2);
      p += 3;
      int f = 0;
      if (terminal) f = byteAt(p++);
      const int id = p;
      if (completion) {
        word_[depth] = (unsigned short)c;
        if (terminal) addWord(depth + 1, product(multiplier, f), id);
        if (address != 0) walk(address, depth + 1, maxDepth, true, multiplier, inputIndex);
      } else if (c == 0x27 && codes[0] != 0x27) {
        word_[depth] = (unsigned short)c;
        if (address != 0) walk(address, depth + 1, maxDepth, false, multiplier, inputIndex);
      } else {
        for (int j = 0; j < maxAlternatives_ && codes[j] > 0; j++) {
          if (codes[j] != c) continue;
          int weight = j == 0 ? typedLetter_ : 1;
          word_[depth] = (inputIndex == 0 && firstCapital_ == 1)
                             ? helper_.toUpperCaseCodePage((unsigned short)c)
                             : (unsigned short)c;
          int next = product(multiplier, weight);
          if (inputIndex + 1 == typedLength_) {
            if (terminal && !sameAsTyped(depth + 1)) {
              addWord(depth + 1, product(product(fullWord_, next), f), id);
            }
            if (address != 0) walk(address, depth + 1, maxDepth, true, next, inputIndex + 1);
          } else if (address != 0) {
            walk(address, depth + 1, maxDepth, false, next, inputIndex + 1);
          }
        }
      }
    }
  }

  const std::vector<unsigned char>& image_;
  UnicodeHelper helper_;
  int typedLetter_;
  int fullWord_;
  int* codes_ = nullptr;
  int typedLength_ = 0;
  unsigned short* outWords_ = nullptr;
  int* scores_ = nullptr;
  int maxWordLength_ = 0;
  int slots_ = 0;
  int maxAlternatives_ = 0;
  int firstCapital_ = 0;
  int wordCount_ = 0;
  unsigned short word_[128] = {};
  int ids_[128] = {};
};

// Letters of the random words: Arabic letters (stored as code page bytes),
// Latin letters, the apostrophe and one character the image escapes. Few
// letters, so that words share long prefixes and buffers fill up.
const unsigned short kLetters[] = {0x0643, 0x062A, 0x0627, 0x0628, 0x0644, 'a', 'b', 'c',
                                   '\'', 0x0100};
const int kLetterCount = sizeof kLetters / sizeof kLetters[0];

TEST(SearchEquivalenceTest, RandomSearchesMatchTheModelUnitForUnit) {
  std::mt19937 random(20261222);
  int compared = 0;
  int full = 0;
  for (int dictionaryRound = 0; dictionaryRound < 40; dictionaryRound++) {
    DictionaryCompiler compiler;
    std::set<std::vector<unsigned short>> seen;
    int wanted = 20 + (int)(random() % 400);
    for (int line = 1; (int)seen.size() < wanted; line++) {
      std::vector<unsigned short> word(1 + random() % 9);
      for (unsigned short& c : word) c = kLetters[random() % kLetterCount];
      if (!seen.insert(word).second) continue;
      std::string error;
      ASSERT_TRUE(compiler.addWord(word, (int)(random() % 256), line, &error)) << error;
    }
    std::vector<unsigned char> image;
    std::string error;
    ASSERT_TRUE(compiler.compile(&image, &error)) << error;
    int typedMultiplier = 1 + (int)(random() % 3);
    int fullMultiplier = 1 + (int)(random() % 3);
    StaticWordDictionary dictionary(image.data(), typedMultiplier, fullMultiplier,
                                    (int)image.size());
    ModelSearch model(image, typedMultiplier, fullMultiplier);

    for (int search = 0; search < 50; search++) {
      int typedLength = (int)(random() % 5);
      int alternatives = 1 + (int)(random() % 4);
      int maxWords = 1 + (int)(random() % 20);
      int maxWordLength = 3 + (int)(random() % 10);
      std::vector<int> codes((size_t)(typedLength * alternatives + 1));
      for (int& code : codes) {
        int draw = (int)(random() % 12);
        code = draw < kLetterCount ? kLetters[draw] : (draw == kLetterCount ? 0 : 'A');
      }
      std::vector<int> modelCodes = codes;
      std::vector<unsigned short> words((size_t)(maxWords * maxWordLength), 0x5555);
      std::vector<unsigned short> modelWords = words;
      std::vector<int> scores((size_t)maxWords, 77);
      std::vector<int> modelScores = scores;

      int count = dictionary.getSuggestions(codes.data(), typedLength, words.data(),
                                            scores.data(), maxWordLength, maxWords,
                                            alternatives);
      int expected = model.run(modelCodes.data(), typedLength, modelWords.data(),
                               modelScores.data(), maxWordLength, maxWords, alternatives);
      ASSERT_EQ(count, expected) << "dictionary " << dictionaryRound << " search " << search;
      ASSERT_EQ(scores, modelScores) << "dictionary " << dictionaryRound << " search " << search;
      ASSERT_EQ(words, modelWords) << "dictionary " << dictionaryRound << " search " << search;
      ASSERT_EQ(codes, modelCodes) << "dictionary " << dictionaryRound << " search " << search;
      compared++;
      if (count == maxWords) full++;
    }
  }
  // The cases must reach full buffers, where hopeless candidates are refused early.
  EXPECT_EQ(compared, 2000);
  EXPECT_GT(full, 500);
}

}  // namespace
