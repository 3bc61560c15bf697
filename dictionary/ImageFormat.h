// SPDX-License-Identifier: Apache-2.0
// The dictionary image format in one place: its constants and the encoding
// and decoding of one node count and one entry. StaticWordDictionary reads
// images with these functions, DictionaryDecoder lists them and
// DictionaryCompiler writes them.
//
// No header: the root node at offset 0, every other node at the offset that
// its parent's entry gives. A node is a child count n (0 to 255) followed by
// n entries; an entry is a character (one byte 0x00..0xFE, or the escape
// byte 0xFF followed by the character's two bytes, high first), three bytes
// of flags and child address (bit 7 of the first is the terminal flag, bit 6
// is ignored, the 22 remaining bits are the absolute offset of the child
// node, 0 for none) and, on a terminal entry, one frequency byte. Every byte
// except the two of an escaped character is stored XOR-ed with the low 8
// bits of its own offset. Characters are in the dictionary's alphabet:
// UnicodeHelper::UnicodeToAnsi1256 of the UTF-16 unit.
#ifndef KESTARINCONIME_DICTIONARY_IMAGEFORMAT_H
#define KESTARINCONIME_DICTIONARY_IMAGEFORMAT_H

#include <stddef.h>

namespace kestarinconime {

// The character byte that announces two plain bytes of character.
const int kImageEscapeByte = 0xFF;
// In the first flags-and-address byte: the terminal flag and the address bits.
const int kImageTerminalFlag = 0x80;
const int kImageAddressHighMask = 0x3F;
// Highest offset that a child address (22 bits) can hold.
const int kMaxImageAddress = (1 << 22) - 1;
// Entries of a node: its count is one byte.
const int kMaxNodeEntries = 255;
// The largest entry: escaped character (3), flags and address (3), frequency (1).
const int kMaxEntryBytes = 7;
// The smallest entry: one-byte character and the three flags-and-address bytes.
const int kMinEntryBytes = 4;
// Longest word an image holds, in UTF-16 units: the compiler accepts no
// longer word and a suggestion search returns none (its working word has
// this many units).
const int kMaxCompiledWordLength = 128;

// One entry of a node.
struct ImageEntry {
  int character;  // in the dictionary's alphabet
  bool terminal;
  int address;    // the child node's offset, 0 for none
  int frequency;  // 0 unless terminal
};

// The stored byte at offset q of value (scrambled with the offset).
inline unsigned char scrambleImageByte(unsigned int value, size_t q) {
  return static_cast<unsigned char>((value ^ q) & 0xFF);
}

// The value of the stored byte b at offset q.
inline int descrambleImageByte(unsigned char b, int q) { return (b ^ q) & 0xFF; }

// The character of an escaped entry, from its two bytes at p (stored as
// they are, high first; p is just past the escape byte).
inline int decodeImageEscapedCharacter(const unsigned char* image, int p) {
  return image[p] * 256 + image[p + 1];
}

// The child address held by the three descrambled flags-and-address bytes
// (the terminal flag and the ignored bit are masked off).
inline int decodeImageAddress(int b0, int b1, int b2) {
  return (b0 & kImageAddressHighMask) * 65536 + b1 * 256 + b2;
}

// Size in bytes of an entry with this character and terminal flag.
inline int imageEntrySize(int character, bool terminal) {
  return (character >= kImageEscapeByte ? 3 : 1) + 3 + (terminal ? 1 : 0);
}

// Decodes the entry at pos of an image that holds it whole (the caller has
// made sure of that) and returns the offset just past it.
inline int decodeImageEntry(const unsigned char* image, int pos, ImageEntry* entry) {
  int p = pos;
  int c = descrambleImageByte(image[p], p);
  p++;
  if (c == kImageEscapeByte) {
    c = decodeImageEscapedCharacter(image, p);
    p += 2;
  }
  const int b0 = descrambleImageByte(image[p], p);
  const int b1 = descrambleImageByte(image[p + 1], p + 1);
  const int b2 = descrambleImageByte(image[p + 2], p + 2);
  p += 3;
  entry->character = c;
  entry->terminal = (b0 & kImageTerminalFlag) != 0;
  entry->address = decodeImageAddress(b0, b1, b2);
  entry->frequency = 0;
  if (entry->terminal) {
    entry->frequency = descrambleImageByte(image[p], p);
    p++;
  }
  return p;
}

// The character of the entry at pos of an image that holds it whole, and
// in *next the offset just past the entry: what a walk needs to pass over
// an entry that it does not take.
inline int decodeImageEntryCharacter(const unsigned char* image, int pos, int* next) {
  int p = pos;
  int c = descrambleImageByte(image[p], p);
  p++;
  if (__builtin_expect(c == kImageEscapeByte, 0)) {
    c = decodeImageEscapedCharacter(image, p);
    p += 2;
  }
  const int flags = descrambleImageByte(image[p], p);
  *next = p + 3 + (flags >> 7);  // the frequency byte follows on a terminal entry
  return c;
}

// The offset of the entry for character among the n entries that start at
// pos, in a node that the image holds whole, or -1 when none is for it.
// Reads each entry's character and size only.
inline int findImageEntry(const unsigned char* image, int pos, int n, int character) {
  int p = pos;
  for (int i = 0; i < n; i++) {
    int next;
    if (decodeImageEntryCharacter(image, p, &next) == character) return p;
    p = next;
  }
  return -1;
}

// Decodes the entry at pos of image[0 .. length-1], reading no byte outside
// it. Returns the offset just past the entry, or -1 when a field of the
// entry does not lie inside the image.
inline int decodeImageEntryChecked(const unsigned char* image, int length, int pos,
                                   ImageEntry* entry) {
  if (pos < 0 || pos >= length) return -1;
  const bool escaped = descrambleImageByte(image[pos], pos) == kImageEscapeByte;
  const int flags = pos + (escaped ? 3 : 1);
  if (flags > length - 3) return -1;
  const bool terminal = (descrambleImageByte(image[flags], flags) & kImageTerminalFlag) != 0;
  if (terminal && flags + 3 >= length) return -1;
  return decodeImageEntry(image, pos, entry);
}

// The child count of the node at pos of image[0 .. length-1], or -1 when pos
// lies outside the image.
inline int decodeImageNodeCount(const unsigned char* image, int length, int pos) {
  if (pos < 0 || pos >= length) return -1;
  return descrambleImageByte(image[pos], pos);
}

// Writes the three flags-and-address bytes of an entry at out[q .. q+2] and
// returns q + 3. The address is written in its 22 bits.
inline size_t encodeImageFlagsAndAddress(unsigned char* out, size_t q, bool terminal,
                                         int address) {
  const unsigned int bits = static_cast<unsigned int>(address);
  const unsigned int flag = terminal ? kImageTerminalFlag : 0u;
  out[q] = scrambleImageByte(flag | ((bits >> 16) & kImageAddressHighMask), q);
  out[q + 1] = scrambleImageByte((bits >> 8) & 0xFF, q + 1);
  out[q + 2] = scrambleImageByte(bits & 0xFF, q + 2);
  return q + 3;
}

// Writes the entry at out[q ..] (out holds imageEntrySize bytes from q) and
// returns the offset just past it. The address is written in its 22 bits.
inline size_t encodeImageEntry(unsigned char* out, size_t q, const ImageEntry& entry) {
  if (entry.character >= kImageEscapeByte) {
    out[q] = scrambleImageByte(kImageEscapeByte, q);
    out[q + 1] = static_cast<unsigned char>((entry.character >> 8) & 0xFF);
    out[q + 2] = static_cast<unsigned char>(entry.character & 0xFF);
    q += 3;
  } else {
    out[q] = scrambleImageByte(static_cast<unsigned int>(entry.character), q);
    q++;
  }
  q = encodeImageFlagsAndAddress(out, q, entry.terminal, entry.address);
  if (entry.terminal) {
    out[q] = scrambleImageByte(static_cast<unsigned int>(entry.frequency), q);
    q++;
  }
  return q;
}

}  // namespace kestarinconime

#endif  // KESTARINCONIME_DICTIONARY_IMAGEFORMAT_H
