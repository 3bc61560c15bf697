// SPDX-License-Identifier: Apache-2.0
// LearnedWord: the one rule by which a word of a learned pair or triple
// becomes key bytes and back. A UTF-16 word becomes lower-case Windows-1256
// bytes, the Arabic combining marks (U+064B..U+065F, U+0670) dropped; a word
// with any other unit whose byte would not come back as that unit (or its
// small letter), whose byte is 0, or that is one of ";", "*" and "?", is
// outside the alphabet; a word of more than kMaxPairWordLength units is too
// long. Pairs and triples share it, so a word learned in either dictionary is
// the same word in both.
#ifndef KESTARINCONIME_STORAGE_LEARNEDWORD_H
#define KESTARINCONIME_STORAGE_LEARNEDWORD_H

#include "storage/ContextDB.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

class LearnedWord {
 public:
  // What convert made of a word.
  enum Conversion { kConverted, kOutsideAlphabet, kTooLong, kOnlyMarks };

  LearnedWord() {}
  LearnedWord(const LearnedWord&) = delete;
  LearnedWord& operator=(const LearnedWord&) = delete;

  // Whether a word of count units (0 or less: the empty word) is short
  // enough to convert; lets a caller check before it allocates the output.
  static bool fits(int count) { return count <= kMaxPairWordLength; }

  // Converts count units (0 or less: the empty word) into out, which has
  // room for min(count, kMaxPairWordLength) + 1 bytes, zero-terminated;
  // *length gets the bytes written. kTooLong when the word does not fit
  // (checked before any unit is read), kOnlyMarks for a non-empty word that
  // loses every unit; out is then empty.
  Conversion convert(const unsigned short* units, int count, char* out, unsigned* length);

  // Writes the UTF-16 units of bytes[0 .. length-1] to out (length + 1 units,
  // zero-terminated).
  void toUnits(const char* bytes, unsigned length, unsigned short* out);

  // The key byte of unit (lower case, code page), or -1 when it is outside
  // the alphabet. A combining mark is not a key byte either; convert drops
  // marks before it asks.
  int keyByte(unsigned short unit);

 private:

  UnicodeHelper unicode;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_LEARNEDWORD_H
