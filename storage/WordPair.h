// SPDX-License-Identifier: Apache-2.0
// WordPair: the one place that knows how a learned word pair is written in
// memory. The word-pair key of the pair (first, second) is the first word's
// code page bytes, ";", the second word's bytes; the word-pair value packs
// the recency stamp and the frequency in 32 bits as
// (recency << 16) + frequency. It lives in storage/, below both of its
// users: the context dictionary (context/) builds and splits keys and packs
// and unpacks values only through here, and the word-pair table (ContextDB,
// beside it) splits the keys of the pairs it writes and caps the counts it
// reads at kMaxFrequency. The tests write the values they expect out in
// full, so a change here shows in them.
#ifndef KESTARINCONIME_STORAGE_WORDPAIR_H
#define KESTARINCONIME_STORAGE_WORDPAIR_H

#include <stdint.h>

#include "containers/myString.h"

namespace kestarinconime {

class WordPair {
 public:
  // The byte between the two words of a key.
  static const char kSeparator = ';';
  // The largest frequency the low half of a value holds.
  static const unsigned kMaxFrequency = 0xFFFF;

  // (recency << 16) + frequency in 32 bits, computed unsigned: a stamp
  // beyond 16 bits keeps its low 16 bits, a frequency beyond 16 bits carries
  // into the recency half, and nothing overflows.
  static int packValue(int recency, int frequency) {
    return static_cast<int>((static_cast<uint32_t>(recency) << 16) +
                            static_cast<uint32_t>(frequency));
  }
  // The frequency of a value: its low 16 bits, unsigned.
  static unsigned frequencyOf(int value) { return static_cast<uint32_t>(value) & 0xFFFF; }
  // The recency of a value: its high 16 bits read with the sign.
  static int recencyOf(int value) { return value >> 16; }

  // Appends first, the separator and second to key (which may hold bytes
  // already; a reserved block is reused). Returns false when key could not
  // take all of them (an allocation failed; key is then incomplete).
  static bool appendKey(const char* first, unsigned firstLength, const char* second,
                        unsigned secondLength, myString& key);
  // Writes the key of (first, second) to out, zero-terminated, as appendKey
  // builds it into an empty string: each word up to its first 0 byte (a
  // stored word may hold one), the separator between them. out must have
  // room for firstLength + secondLength + 2 bytes. Returns the key's length.
  static unsigned writeKey(const char* first, unsigned firstLength, const char* second,
                           unsigned secondLength, char* out);
  // The position of the first separator in key[0 .. length-1], or -1. A
  // separator inside a word stays there: a key splits at its first one.
  static int separatorOf(const char* key, unsigned length);
  // Where the word a matching key offers starts and how long it is: with a
  // previous word the part after the first separator, without one the part
  // before it; a key without a separator offers itself whole.
  static void offeredWord(const char* key, unsigned length, bool afterPreviousWord,
                          unsigned* start, unsigned* count);
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_WORDPAIR_H
