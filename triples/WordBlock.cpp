// SPDX-License-Identifier: Apache-2.0
// The word block of the triples: one length byte and the bytes of each
// distinct word, found through an open-addressing table of offsets.
#include "triples/WordBlock.h"

#include <stdlib.h>
#include <string.h>

#include <utility>

#include "platform/Log.h"

namespace kestarinconime {

namespace {

// The first sizes of the block and the table; both double from there.
const size_t kFirstBlockBytes = 4096;
const uint32_t kFirstSlotCount = 256;

}  // namespace

WordBlock::WordBlock()
    : block(nullptr), used(0), capacity(0), slots(nullptr), slotCount(0), words(0) {}

WordBlock::~WordBlock() {
  free(block);
  free(slots);
}

void WordBlock::swap(WordBlock& other) {
  std::swap(block, other.block);
  std::swap(used, other.used);
  std::swap(capacity, other.capacity);
  std::swap(slots, other.slots);
  std::swap(slotCount, other.slotCount);
  std::swap(words, other.words);
}

// FNV-1a over the bytes and the length, so that "" has a hash of its own.
uint32_t WordBlock::hash(const char* bytes, unsigned length) {
  uint32_t h = 2166136261u ^ length;
  for (unsigned i = 0; i < length; i++) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 16777619u;
  }
  return h;
}

// Linear probing from the hash; the table is never full (see intern), so
// the walk ends at an empty slot.
uint32_t WordBlock::find(const char* bytes, unsigned length) const {
  if (slotCount == 0 || length > 255) return kAbsent;
  const uint32_t h = hash(bytes, length);
  const uint32_t mask = slotCount - 1;
  for (uint32_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots[i];
    if (slot.offsetPlusOne == 0) return kAbsent;
    if (slot.hash != h) continue;
    const uint32_t offset = slot.offsetPlusOne - 1;
    if (this->length(offset) == length && memcmp(this->bytes(offset), bytes, length) == 0) {
      return offset;
    }
  }
}

// Room in the block and the table is made before anything is written, so a
// failure leaves both as they were. The table is kept at most 3/4 full.
uint32_t WordBlock::intern(const char* bytes, unsigned length) {
  if (length > 255) return kAbsent;
  const uint32_t found = find(bytes, length);
  if (found != kAbsent) return found;
  const size_t needed = used + 1 + length;
  if (needed >= 0xFFFFFFFFu) {
    logError("WordBlock::intern:the word block is full (%zu bytes)", used);
    return kAbsent;
  }
  if (needed > capacity) {
    // Doubled in 64 bits, so that it cannot wrap where size_t has 32.
    uint64_t grown = capacity > 0 ? capacity : kFirstBlockBytes;
    while (grown < needed) grown *= 2;
    if (grown >= 0xFFFFFFFFu) grown = 0xFFFFFFFFu - 1;
    char* larger = static_cast<char*>(realloc(block, static_cast<size_t>(grown)));
    if (larger == nullptr) {
      logError("WordBlock::intern:Failed allocating %llu bytes of words",
               static_cast<unsigned long long>(grown));
      return kAbsent;
    }
    block = larger;
    capacity = static_cast<size_t>(grown);
  }
  if ((words + 1) * 4 > static_cast<size_t>(slotCount) * 3 && !growSlots()) return kAbsent;
  const uint32_t offset = static_cast<uint32_t>(used);
  block[used] = static_cast<char>(length);
  memcpy(block + used + 1, bytes, length);
  used = needed;
  const uint32_t h = hash(bytes, length);
  const uint32_t mask = slotCount - 1;
  uint32_t i = h & mask;
  while (slots[i].offsetPlusOne != 0) i = (i + 1) & mask;
  slots[i].offsetPlusOne = offset + 1;
  slots[i].hash = h;
  words++;
  return offset;
}

// A fresh table twice the size, every word placed again by its kept hash.
bool WordBlock::growSlots() {
  const uint32_t grownCount = slotCount > 0 ? slotCount * 2 : kFirstSlotCount;
  if (grownCount == 0) {
    logError("WordBlock::growSlots:the word table is full");
    return false;
  }
  Slot* grown = static_cast<Slot*>(calloc(grownCount, sizeof(Slot)));
  if (grown == nullptr) {
    logError("WordBlock::growSlots:Failed allocating %u slots", grownCount);
    return false;
  }
  const uint32_t mask = grownCount - 1;
  for (uint32_t j = 0; j < slotCount; j++) {
    if (slots[j].offsetPlusOne == 0) continue;
    uint32_t i = slots[j].hash & mask;
    while (grown[i].offsetPlusOne != 0) i = (i + 1) & mask;
    grown[i] = slots[j];
  }
  free(slots);
  slots = grown;
  slotCount = grownCount;
  return true;
}

}  // namespace kestarinconime
