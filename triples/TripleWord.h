// SPDX-License-Identifier: Apache-2.0
// TripleWord: the one rule by which a word of a triple becomes key bytes and
// back. A UTF-16 word becomes lower-case Windows-1256 bytes, the Arabic
// combining marks (U+064B..U+065F, U+0670) dropped; a word with any other
// unit whose byte would not come back as that unit (or its small letter),
// whose byte is 0, or that is one of ";", "*" and "?", is outside the
// alphabet. These are the word-pair key rules of the context dictionary.
#ifndef KESTARINCONIME_TRIPLES_TRIPLEWORD_H
#define KESTARINCONIME_TRIPLES_TRIPLEWORD_H

#include "storage/ContextDB.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

class TripleWord {
 public:
  // What convert made of a word.
  enum Conversion { kConverted, kOutsideAlphabet, kTooLong, kOnlyMarks };

  TripleWord() {}
  TripleWord(const TripleWord&) = delete;
  TripleWord& operator=(const TripleWord&) = delete;

  // Converts count units (0 or less: the empty word) into out, which has
  // room for kMaxPairWordLength + 1 bytes, zero-terminated; *length gets the
  // bytes written. kTooLong for more than kMaxPairWordLength units (checked
  // before any unit is read), kOnlyMarks for a non-empty word that loses
  // every unit; out is then empty.
  Conversion convert(const unsigned short* units, int count, char* out, unsigned* length);

  // Writes the UTF-16 units of bytes[0 .. length-1] to out (length + 1 units,
  // zero-terminated).
  void toUnits(const char* bytes, unsigned length, unsigned short* out);

 private:
  // The key byte of unit, or -1 when it is outside the alphabet.
  int keyByte(unsigned short unit);

  UnicodeHelper unicode;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_TRIPLES_TRIPLEWORD_H
