// SPDX-License-Identifier: Apache-2.0
// myString: the library's own byte string. It holds single-byte text (ASCII
// and the Windows-1256 bytes of the Arabic letters) in one heap block taken
// from malloc, realloc or calloc, always followed by a 0 byte. The context
// dictionary, the ternary search tree and the storage layer keep their words,
// keys, SQL texts and paths in it; it converts to and from UTF-16 only where
// text is handed to or read from SQLite.
//
// Nothing here throws or logs: an allocation that fails leaves the string
// without a block (the empty text), except where a method says otherwise.
#ifndef KESTARINCONIME_CONTAINERS_MYSTRING_H
#define KESTARINCONIME_CONTAINERS_MYSTRING_H

#include <string.h>

#include "platform/Assert.h"

class myString {
 public:
  // The empty string without a block; allocates nothing. `new myString[n]`
  // builds every slot this way.
  myString()
      : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {}
  // Copy of zero-terminated text in an exact-fit block; null gives the empty
  // string without a block.
  myString(const char* text);
  // Copy with an exact-fit block; a source without a block gives a copy
  // without a block. The source's wide copy is not copied.
  myString(const myString& other);
  // Takes the other's block and wide copy; the other is left empty without
  // a block. Allocates nothing.
  myString(myString&& other) noexcept;
  // At most count bytes of source from start on, in a block of exactly the
  // taken length + 1 (a 1-byte block when nothing is taken).
  myString(const myString& source, unsigned int start, unsigned int count);
  // One byte, in a 2-byte block from calloc. Given 0 the length is still 1.
  explicit myString(char c);
  // count copies of c in a block of count + 1 bytes.
  myString(unsigned int count, char c);
  // Decimal text of value ("%d", "%lld"), exact-fit block.
  explicit myString(int value);
  explicit myString(long long value);
  // From zero-terminated UTF-16 units, one byte per unit: the Arabic letters
  // become their code page bytes, any other unit keeps its low 8 bits. Null
  // gives the empty string without a block.
  myString(const short* units);
  virtual ~myString();

  // Assignments reuse a block that is large enough and never shrink it. None
  // touches the wide copy. Each returns this string.
  myString& operator=(const myString& other);
  // Null does freeBuffer.
  myString& operator=(const char* text);
  // freeBuffer, then a 2-byte calloc block holding c.
  myString& operator=(char c);
  // As the UTF-16 constructor; null does freeBuffer.
  myString& operator=(const short* units);

  // Discards the text; for n > 0 takes a fresh block of n bytes holding the
  // empty text. Not a capacity hint: the old text is gone either way.
  void reserve(unsigned int n);
  // Reallocates the block to exactly n bytes, n >= length() + 1, keeping the
  // text. When the reallocation fails the block is released and the string
  // is left without one.
  void resize(unsigned int n);
  // Shrinks the block to length() + 1 bytes (a string without a block gets a
  // 1-byte block).
  void squeeze();
  // Releases the block; the string reads as the empty text. The wide copy
  // stays.
  void freeBuffer();
  // Empties the text but keeps the block. Without a block: nothing.
  void clear() {
    if (m_capacity > 0) {
      m_data[0] = 0;
      m_length = 0;
    }
  }

  // The text; never null. Writable, for callers that fill a reserved block in
  // place and then set m_length.
  char* c_str() const { return m_data != nullptr ? m_data : const_cast<char*>(&m_emptyChar); }
  unsigned int length() const {
    // The text and its 0 byte fit the block; without a block it is empty.
    KESTARIN_ASSERT(m_capacity == 0 ? m_length == 0 : m_length < m_capacity);
    return m_length;
  }
  // The byte at pos, unchecked. Valid below m_length (and at m_length for
  // reading the terminator) on a string that owns a block.
  char& operator[](unsigned int pos) { return m_data[pos]; }
  char operator[](unsigned int pos) const { return m_data[pos]; }
  // A zero-terminated UTF-16 copy of the text (each byte through
  // Ansi1256ToUnicode), owned by the string and valid until the next call or
  // the string's destruction. Null when it cannot be allocated.
  short* c_strW();

  // Adds one byte (also 0, which the length then counts). Grows the block by
  // one byte when full.
  myString& append(char c);
  // Adds at most n bytes of text, stopping at its first 0 byte. A larger
  // block is twice the needed size; when it cannot be had, nothing changes.
  myString& append(const char* text, unsigned int n);
  // Inserts exactly n bytes of text at pos (pos == length() appends). Nothing
  // happens for n 0, null text or pos beyond the length.
  void insert(unsigned int pos, const char* text, unsigned int n);
  void insert(unsigned int pos, const myString& other);
  // Removes count bytes at pos; count 0 removes everything from pos on. A pos
  // at or beyond the length does nothing.
  void remove(unsigned int pos, unsigned int count);
  // remove(pos, count), then insert at pos. Note that count 0 therefore cuts
  // the text at pos before inserting.
  myString& replace(unsigned int pos, unsigned int count, const char* text, unsigned int n);
  myString& replace(unsigned int pos, unsigned int count, const myString& other);
  // Removes one leading (trailing) copy of text; null stands for " ".
  myString& trimStart(const char* text);
  myString& trimEnd(const char* text);

  // Position of the first match of the first m bytes of pattern at or after
  // start, or 0xFFFFFFFF ("-1") when there is none.
  unsigned int indexOf(const char* pattern, unsigned int start, unsigned int m) const;
  // Number of matches of the zero-terminated pattern, overlapping included.
  int getOccurrence(const char* pattern) const;
  // Bad-character Boyer-Moore: start of the first match of the first m bytes
  // of pattern in the zero-terminated text, or -1. Uses no field; 0 for m 0.
  int BoyerMooreSearch(const char* text, const char* pattern, unsigned int m) const;

  // New strings with the ASCII letters folded; bytes 0x80..0xFF stay.
  myString toLower() const;
  myString toUpper() const;

  // Byte order of strcmp (unsigned bytes).
  bool operator<(const myString& other) const { return strcmp(c_str(), other.c_str()) < 0; }
  bool operator==(const myString& other) const {
    return m_length == other.m_length && strcmp(c_str(), other.c_str()) == 0;
  }

  // The fields are open to the rest of the library (see the class comment).
  char* m_data;            // block of m_capacity bytes, or null
  short* m_wideData;       // last c_strW result, owned; null before the first call
  unsigned int m_length;   // bytes of text, terminator excluded
  unsigned int m_capacity; // bytes of the block; 0 = no block owned
  char m_emptyChar;        // always 0: the text of a string without a block

 private:
  // Gives a string without a block an exact-fit copy of n bytes; on an
  // allocation failure it stays without one.
  void takeExactCopy(const char* bytes, unsigned int n);
  // Makes the block hold at least newLength + 1 bytes for an assignment:
  // malloc when none is owned, realloc when too small, reuse otherwise.
  // Returns false, leaving the string without a block, when that fails.
  bool assignBlock(unsigned int newLength);
  // Stores the UTF-16 units into a block already sized for count bytes.
  void storeUnits(const short* units, unsigned int count);
  // Copy of this string with every byte up to the first 0 mapped by table.
  myString mapBytes(const unsigned char* table) const;
};

myString operator+(const myString& left, char right);
myString operator+(const myString& left, const char* right);
myString operator+(const myString& left, const myString& right);
myString operator+(const char* left, const myString& right);

// Number of 16-bit units before the first 0 unit.
int strlenw(const short* units);

#endif  // KESTARINCONIME_CONTAINERS_MYSTRING_H
