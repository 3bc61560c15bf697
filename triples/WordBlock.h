// SPDX-License-Identifier: Apache-2.0
// WordBlock: every distinct word of the triples stored once, as a length
// byte followed by its code page bytes in one growing block; a word is named
// by its offset there. An open-addressing table finds a word's offset from
// its bytes without allocating; each slot keeps the word's hash beside its
// offset, so that a probe reads the block only for a likely match.
#ifndef KESTARINCONIME_TRIPLES_WORDBLOCK_H
#define KESTARINCONIME_TRIPLES_WORDBLOCK_H

#include <stddef.h>
#include <stdint.h>

namespace kestarinconime {

class WordBlock {
 public:
  // What find returns for a word not held.
  static const uint32_t kAbsent = 0xFFFFFFFFu;

  // Empty; nothing allocated.
  WordBlock();
  ~WordBlock();
  WordBlock(const WordBlock&) = delete;
  WordBlock& operator=(const WordBlock&) = delete;

  // The offset of bytes[0 .. length-1] (length at most 255), or kAbsent.
  // Allocates nothing.
  uint32_t find(const char* bytes, unsigned length) const;
  // The offset of the word, added when absent; kAbsent, logged, when memory
  // cannot be had (nothing changes then).
  uint32_t intern(const char* bytes, unsigned length);

  // The bytes and length of the word at offset (from find or intern).
  const char* bytes(uint32_t offset) const { return block + offset + 1; }
  unsigned length(uint32_t offset) const { return static_cast<unsigned char>(block[offset]); }

  // Exchanges the whole content with other's.
  void swap(WordBlock& other);

  // Distinct words held.
  size_t count() const { return words; }
  // Bytes allocated for the block and the table.
  size_t memoryBytes() const { return capacity + static_cast<size_t>(slotCount) * sizeof(Slot); }

 private:
  // A word's offset + 1 (0 for an empty slot) and its hash.
  struct Slot {
    uint32_t offsetPlusOne;
    uint32_t hash;
  };
  static uint32_t hash(const char* bytes, unsigned length);
  // Doubles the table; false when it cannot be had.
  bool growSlots();

  char* block;
  size_t used;
  size_t capacity;
  Slot* slots;
  uint32_t slotCount;
  size_t words;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_TRIPLES_WORDBLOCK_H
