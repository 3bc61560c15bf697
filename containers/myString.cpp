// SPDX-License-Identifier: Apache-2.0
// The byte string of the context dictionary and the storage layer. Block
// sizes follow fixed rules (exact fit for constructors, one byte more per
// single-byte append, twice the need for text appends) that callers rely on
// when they reserve before filling; see the comments at each operation.
#include "containers/myString.h"

#include <ctype.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "text/UnicodeHelper.h"

namespace {

// Largest block size the 32-bit capacity field can describe.
const uint64_t kMaxBlock = 0xFFFFFFFFu;

// Number of leading bytes of text before its first 0 byte, at most n.
unsigned int boundedLength(const char* text, unsigned int n) {
  unsigned int k = 0;
  while (k < n && text[k] != 0) k++;
  return k;
}

}  // namespace

// --- Construction -----------------------------------------------------------

// Gives a string that owns no block an exact-fit block of n + 1 bytes holding
// bytes[0 .. n-1] and a terminator. The bytes are copied as they are, 0 bytes
// included. When malloc fails the string stays without a block.
void myString::takeExactCopy(const char* bytes, unsigned int n) {
  char* block = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
  if (block == nullptr) return;
  if (n > 0) memcpy(block, bytes, n);
  block[n] = 0;
  m_data = block;
  m_length = n;
  m_capacity = n + 1;
}

// Copies the zero-terminated text into a block of strlen + 1 bytes.
myString::myString(const char* text)
    : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {
  if (text == nullptr) return;
  size_t n = strlen(text);
  if (n + 1 > kMaxBlock) return;
  takeExactCopy(text, static_cast<unsigned int>(n));
}

// Exact-fit copy; a source without a block yields a string without one.
myString::myString(const myString& other)
    : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {
  if (other.m_capacity == 0) return;
  takeExactCopy(other.c_str(), other.m_length);
}

myString::myString(myString&& other) noexcept
    : m_data(other.m_data),
      m_wideData(other.m_wideData),
      m_length(other.m_length),
      m_capacity(other.m_capacity),
      m_emptyChar(0) {
  other.m_data = nullptr;
  other.m_wideData = nullptr;
  other.m_length = 0;
  other.m_capacity = 0;
}

// Substring: n = min(count, length - start), 0 for a start beyond the
// length; the block is always n + 1 bytes, so even an empty cut owns one.
myString::myString(const myString& source, unsigned int start, unsigned int count)
    : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {
  unsigned int available = start < source.m_length ? source.m_length - start : 0;
  unsigned int n = count < available ? count : available;
  takeExactCopy(source.c_str() + start, n);
}

// One byte in a zero-filled 2-byte block.
myString::myString(char c)
    : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {
  char* block = static_cast<char*>(calloc(2, 1));
  if (block == nullptr) return;
  block[0] = c;
  m_data = block;
  m_length = 1;
  m_capacity = 2;
}

// count copies of c and the terminator.
myString::myString(unsigned int count, char c)
    : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {
  if (static_cast<uint64_t>(count) + 1 > kMaxBlock) return;
  char* block = static_cast<char*>(malloc(static_cast<size_t>(count) + 1));
  if (block == nullptr) return;
  memset(block, c, count);
  block[count] = 0;
  m_data = block;
  m_length = count;
  m_capacity = count + 1;
}

// Decimal text of an int, exact fit.
myString::myString(int value)
    : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {
  char digits[32];
  snprintf(digits, sizeof digits, "%d", value);
  takeExactCopy(digits, static_cast<unsigned int>(strlen(digits)));
}

// Decimal text of a long long, exact fit.
myString::myString(long long value)
    : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {
  char digits[32];
  snprintf(digits, sizeof digits, "%lld", value);
  takeExactCopy(digits, static_cast<unsigned int>(strlen(digits)));
}

// From UTF-16: one byte per unit, exact-fit block.
myString::myString(const short* units)
    : m_data(nullptr), m_wideData(nullptr), m_length(0), m_capacity(0), m_emptyChar(0) {
  if (units == nullptr) return;
  unsigned int n = static_cast<unsigned int>(strlenw(units));
  char* block = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
  if (block == nullptr) return;
  m_data = block;
  m_capacity = n + 1;
  storeUnits(units, n);
}

// Releases the block (owned exactly when m_capacity > 0) and the wide copy.
myString::~myString() {
  if (m_capacity > 0) free(m_data);
  free(m_wideData);
  m_data = nullptr;
  m_wideData = nullptr;
  m_length = 0;
  m_capacity = 0;
}

// --- Assignment -------------------------------------------------------------

// Block for an assignment of newLength bytes: malloc without a block, realloc
// when the block cannot hold newLength + 1, otherwise the block as it is.
// On failure the old block is released and the string has none.
bool myString::assignBlock(unsigned int newLength) {
  if (static_cast<uint64_t>(newLength) + 1 > kMaxBlock) {
    freeBuffer();
    return false;
  }
  if (m_capacity == 0) {
    m_data = static_cast<char*>(malloc(static_cast<size_t>(newLength) + 1));
    if (m_data == nullptr) {
      m_length = 0;
      return false;
    }
    m_capacity = newLength + 1;
  } else if (m_capacity <= newLength) {
    char* grown = static_cast<char*>(realloc(m_data, static_cast<size_t>(newLength) + 1));
    if (grown == nullptr) {
      freeBuffer();
      return false;
    }
    m_data = grown;
    m_capacity = newLength + 1;
  }
  return true;
}

// Copies the other string's text; a string assigned to itself is untouched.
myString& myString::operator=(const myString& other) {
  if (&other == this) return *this;
  unsigned int n = other.m_length;
  if (!assignBlock(n)) return *this;
  memcpy(m_data, other.c_str(), static_cast<size_t>(n) + 1);
  m_length = n;
  return *this;
}

// Copies zero-terminated text. The text may lie inside this string's own
// block: it is then shorter than the block, so the block is reused and the
// bytes are moved rather than copied.
myString& myString::operator=(const char* text) {
  if (text == nullptr) {
    freeBuffer();
    return *this;
  }
  size_t n = strlen(text);
  if (n + 1 > kMaxBlock) {
    freeBuffer();
    return *this;
  }
  if (!assignBlock(static_cast<unsigned int>(n))) return *this;
  memmove(m_data, text, n + 1);
  m_length = static_cast<unsigned int>(n);
  return *this;
}

// One byte in a fresh zero-filled 2-byte block.
myString& myString::operator=(char c) {
  freeBuffer();
  char* block = static_cast<char*>(calloc(2, 1));
  if (block == nullptr) return *this;
  block[0] = c;
  m_data = block;
  m_length = 1;
  m_capacity = 2;
  return *this;
}

// From UTF-16 units, with the block rules of the other assignments.
myString& myString::operator=(const short* units) {
  if (units == nullptr) {
    freeBuffer();
    return *this;
  }
  unsigned int n = static_cast<unsigned int>(strlenw(units));
  if (!assignBlock(n)) return *this;
  storeUnits(units, n);
  return *this;
}

// Each unit, widened as a signed 16-bit value, goes through UnicodeToAnsi1256
// and keeps the low 8 bits of the result. Sets m_length to count.
void myString::storeUnits(const short* units, unsigned int count) {
  kestarinconime::UnicodeHelper helper;
  for (unsigned int i = 0; i < count; i++) {
    m_data[i] = static_cast<char>(helper.UnicodeToAnsi1256(static_cast<int>(units[i])) & 0xFF);
  }
  m_data[count] = 0;
  m_length = count;
}

// --- Block management -------------------------------------------------------

// Drops the text and, for n > 0, takes a fresh n-byte block.
void myString::reserve(unsigned int n) {
  freeBuffer();
  if (n == 0) return;
  char* block = static_cast<char*>(malloc(n));
  if (block == nullptr) return;
  block[0] = 0;
  m_data = block;
  m_capacity = n;
}

// Reallocates to exactly n bytes. Callers give n >= m_length + 1; a smaller
// n cuts the text to n - 1 bytes (n 0 releases the block), so the invariant
// m_length < m_capacity holds whatever is passed. A failed realloc leaves
// the old block in place, so it is freed here: the string ends without a
// block rather than with a dangling or leaked one.
void myString::resize(unsigned int n) {
  if (n == 0) {
    freeBuffer();
    return;
  }
  char* grown = static_cast<char*>(realloc(m_capacity > 0 ? m_data : nullptr, n));
  if (grown == nullptr) {
    freeBuffer();
    return;
  }
  m_data = grown;
  m_capacity = n;
  if (m_length >= n) m_length = n - 1;
  m_data[m_length] = 0;
}

// Shrinks the block to fit the text.
void myString::squeeze() { resize(m_length + 1); }

// Gives the block back; the string reads as the empty text.
void myString::freeBuffer() {
  if (m_capacity > 0) free(m_data);
  m_data = nullptr;
  m_length = 0;
  m_capacity = 0;
}

// --- Access -----------------------------------------------------------------

// Replaces the wide copy with a fresh one of the current text. Every byte,
// 0 included, becomes one unit through Ansi1256ToUnicode.
short* myString::c_strW() {
  free(m_wideData);
  m_wideData = static_cast<short*>(malloc((static_cast<size_t>(m_length) + 1) * sizeof(short)));
  if (m_wideData == nullptr) return nullptr;
  kestarinconime::UnicodeHelper helper;
  const char* text = c_str();
  for (unsigned int i = 0; i < m_length; i++) {
    m_wideData[i] =
        static_cast<short>(helper.Ansi1256ToUnicode(static_cast<unsigned char>(text[i])));
  }
  m_wideData[m_length] = 0;
  return m_wideData;
}

// --- Editing ----------------------------------------------------------------

// Stores one byte, growing the block by exactly one byte when it is full. If
// that growth fails the string is left without a block and the byte dropped.
myString& myString::append(char c) {
  if (m_length + 1 >= m_capacity) {
    resize(m_length + 2);
    if (m_capacity == 0) return *this;
  }
  m_data[m_length] = c;
  m_length++;
  m_data[m_length] = 0;
  return *this;
}

// Appends up to n bytes of text (stopping at a 0 byte). A block too small is
// replaced by a fresh one of twice the needed size, so a run of appends
// copies rarely; if that block cannot be had the string is left as it was.
myString& myString::append(const char* text, unsigned int n) {
  if (text == nullptr) return *this;
  unsigned int k = boundedLength(text, n);
  if (k == 0) return *this;
  uint64_t needed = static_cast<uint64_t>(m_length) + k + 1;
  if (needed <= m_capacity) {
    memmove(m_data + m_length, text, k);
  } else {
    uint64_t size = 2 * needed;
    if (size > kMaxBlock) return *this;
    char* block = static_cast<char*>(malloc(static_cast<size_t>(size)));
    if (block == nullptr) return *this;
    if (m_capacity > 0) memcpy(block, m_data, m_length);
    memcpy(block + m_length, text, k);
    if (m_capacity > 0) free(m_data);
    m_data = block;
    m_capacity = static_cast<unsigned int>(size);
  }
  m_length += k;
  m_data[m_length] = 0;
  return *this;
}

// Inserts exactly n bytes of text at pos. The text may be part of this very
// string (s.insert(0, s)): its bytes are then located again after the block
// has been reallocated and shifted, instead of being read through a pointer
// that the reallocation may have left dangling.
void myString::insert(unsigned int pos, const char* text, unsigned int n) {
  if (n == 0 || text == nullptr || pos > m_length) return;
  bool inside = m_capacity > 0 && text >= m_data && text < m_data + m_capacity;
  size_t offset = inside ? static_cast<size_t>(text - m_data) : 0;
  uint64_t needed = static_cast<uint64_t>(m_length) + n + 1;
  if (needed > kMaxBlock) return;
  if (needed >= m_capacity) {
    resize(static_cast<unsigned int>(needed));
    if (m_capacity == 0) return;
  }
  memmove(m_data + pos + n, m_data + pos, m_length - pos);
  if (!inside) {
    memcpy(m_data + pos, text, n);
  } else {
    // Bytes at or after pos have moved up by n; those before it stay, and
    // neither group overlaps the n bytes being written.
    for (unsigned int j = 0; j < n; j++) {
      size_t from = offset + j;
      if (from >= pos) from += n;
      m_data[pos + j] = m_data[from];
    }
  }
  m_length += n;
  m_data[m_length] = 0;
}

// Inserts the other string's whole text.
void myString::insert(unsigned int pos, const myString& other) {
  insert(pos, other.c_str(), other.m_length);
}

// Removes count bytes at pos; count 0, or a range reaching the end, cuts the
// text at pos.
void myString::remove(unsigned int pos, unsigned int count) {
  if (pos >= m_length) return;
  if (count == 0 || static_cast<uint64_t>(pos) + count >= m_length) {
    m_length = pos;
  } else {
    memmove(m_data + pos, m_data + pos + count, m_length - pos - count);
    m_length -= count;
  }
  m_data[m_length] = 0;
}

// remove, then insert at the same position.
myString& myString::replace(unsigned int pos, unsigned int count, const char* text,
                            unsigned int n) {
  remove(pos, count);
  insert(pos, text, n);
  return *this;
}

// remove, then insert of the other string at the same position.
myString& myString::replace(unsigned int pos, unsigned int count, const myString& other) {
  remove(pos, count);
  insert(pos, other);
  return *this;
}

// Removes one leading copy of text (" " for null), matched as a whole.
myString& myString::trimStart(const char* text) {
  if (text == nullptr) text = " ";
  size_t k = strlen(text);
  if (k == 0 || m_capacity == 0 || m_length == 0 || m_length < k) return *this;
  if (memcmp(m_data, text, k) != 0) return *this;
  remove(0, static_cast<unsigned int>(k));
  return *this;
}

// Removes one trailing copy of text (" " for null), matched as a whole.
myString& myString::trimEnd(const char* text) {
  if (text == nullptr) text = " ";
  size_t k = strlen(text);
  if (k == 0 || m_capacity == 0 || m_length == 0 || m_length < k) return *this;
  unsigned int start = m_length - static_cast<unsigned int>(k);
  if (memcmp(m_data + start, text, k) != 0) return *this;
  remove(start, static_cast<unsigned int>(k));
  return *this;
}

// --- Search -----------------------------------------------------------------

// First match of m pattern bytes in the text from start to its first 0 byte.
unsigned int myString::indexOf(const char* pattern, unsigned int start, unsigned int m) const {
  const unsigned int kNone = 0xFFFFFFFFu;
  if (pattern == nullptr || start >= m_length || m > m_length) return kNone;
  const char* text = m_data + start;
  if (m == 1) {
    // One byte, as the context search looks for the ";" of every matching
    // key: the leftmost occurrence before the first 0 byte, which is what
    // BoyerMooreSearch finds, in one pass and without its 256-entry skip
    // table. A 0 byte is never found before the first 0 byte.
    if (pattern[0] == 0) return kNone;
    const char* hit = strchr(text, pattern[0]);
    return hit == nullptr ? kNone : start + static_cast<unsigned int>(hit - text);
  }
  if (strlen(text) < m) return kNone;
  int p = BoyerMooreSearch(text, pattern, m);
  return p == -1 ? kNone : start + static_cast<unsigned int>(p);
}

// Counts matches, stepping one byte past each so overlapping ones count.
int myString::getOccurrence(const char* pattern) const {
  unsigned int m = pattern != nullptr ? static_cast<unsigned int>(strlen(pattern)) : 0;
  int count = 0;
  unsigned int start = 0;
  for (;;) {
    unsigned int at = indexOf(pattern, start, m);
    if (at == 0xFFFFFFFFu) return count;
    count++;
    start = at + 1;
  }
}

// Bad-character Boyer-Moore over unsigned bytes, skip table on the stack. The
// shift is never shorter than the one that realigns the mismatched pattern
// position, so no match is passed over and the leftmost one is returned.
int myString::BoyerMooreSearch(const char* text, const char* pattern, unsigned int m) const {
  if (text == nullptr || (pattern == nullptr && m > 0)) return -1;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  int length = static_cast<int>(m);
  int skip[256];
  for (int b = 0; b < 256; b++) skip[b] = length;
  for (int i = 0; i < length; i++) skip[p[i]] = length - 1 - i;
  int n = static_cast<int>(strlen(text));
  if (n < length) return -1;
  int i = length - 1;
  int j = length - 1;
  while (j >= 0) {
    if (t[i] == p[j]) {
      i--;
      j--;
    } else {
      int shift = skip[t[i]];
      if (length - j > shift) shift = length - j;
      i += shift;
      if (i >= n) return -1;
      j = length - 1;
    }
  }
  return i + 1;
}

// --- Case -------------------------------------------------------------------

// Copies the string and maps each byte up to and including the first 0 byte.
myString myString::mapBytes(const unsigned char* table) const {
  myString result(*this);
  if (result.m_capacity == 0 || result.m_length == 0) return result;
  for (unsigned int i = 0; i <= result.m_length; i++) {
    unsigned char b = static_cast<unsigned char>(result.m_data[i]);
    result.m_data[i] = static_cast<char>(table[b]);
    if (b == 0) break;
  }
  return result;
}

namespace {

// Fills table with the case mapping of the POSIX ("C") locale, whatever
// locale the process has set: only the ASCII letters change.
void buildCaseTable(unsigned char* table, bool lower) {
  locale_t posix = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  for (int b = 0; b < 256; b++) {
    int mapped;
    if (posix != static_cast<locale_t>(0)) {
      mapped = lower ? tolower_l(b, posix) : toupper_l(b, posix);
    } else {
      // Without a locale object the C locale's rule itself: ASCII only.
      mapped = b;
      if (lower && b >= 'A' && b <= 'Z') mapped = b + ('a' - 'A');
      if (!lower && b >= 'a' && b <= 'z') mapped = b - ('a' - 'A');
    }
    table[b] = static_cast<unsigned char>(mapped);
  }
  if (posix != static_cast<locale_t>(0)) freelocale(posix);
}

}  // namespace

// A copy with the ASCII capitals lowered.
myString myString::toLower() const {
  unsigned char table[256];
  buildCaseTable(table, true);
  return mapBytes(table);
}

// A copy with the ASCII small letters raised.
myString myString::toUpper() const {
  unsigned char table[256];
  buildCaseTable(table, false);
  return mapBytes(table);
}

// --- Free functions ---------------------------------------------------------

// Each operator+ copies its left side, appends the right side, and returns
// a copy of that temporary, which has an exact-fit block.

myString operator+(const myString& left, char right) {
  myString joined(left);
  joined.append(right);
  return myString(joined);
}

myString operator+(const myString& left, const char* right) {
  myString joined(left);
  joined.append(right, static_cast<unsigned int>(strlen(right)));
  return myString(joined);
}

myString operator+(const myString& left, const myString& right) {
  myString joined(left);
  joined.append(right.c_str(), right.m_length);
  return myString(joined);
}

myString operator+(const char* left, const myString& right) {
  myString joined(left);
  joined.append(right.c_str(), right.m_length);
  return myString(joined);
}

int strlenw(const short* units) {
  int n = 0;
  if (units == nullptr) return 0;
  while (units[n] != 0) n++;
  return n;
}
