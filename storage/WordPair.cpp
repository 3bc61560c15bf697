// SPDX-License-Identifier: Apache-2.0
// Building and splitting word-pair keys.
#include "storage/WordPair.h"

#include <string.h>

namespace kestarinconime {

bool WordPair::appendKey(const char* first, unsigned firstLength, const char* second,
                         unsigned secondLength, myString& key) {
  // The target length is taken before the first append, because key.length() grows with each one
  // and key may already hold bytes. Onto an empty key, "ab" and "cd" must give 2 + 1 + 2 = 5.
  const unsigned wanted = key.length() + firstLength + 1 + secondLength;
  key.append(first, firstLength);
  key.append(kSeparator);
  key.append(second, secondLength);
  return key.length() == wanted;
}

// appendKey's append stops at a word's first 0 byte; so does this copy.
unsigned WordPair::writeKey(const char* first, unsigned firstLength, const char* second,
                            unsigned secondLength, char* out) {
  // Both lengths are cut before anything is copied, since the separator and the second word are
  // placed by the shortened firstLength.
  const void* end = memchr(first, 0, firstLength);
  if (end != nullptr) firstLength = static_cast<unsigned>(static_cast<const char*>(end) - first);
  end = memchr(second, 0, secondLength);
  if (end != nullptr) secondLength = static_cast<unsigned>(static_cast<const char*>(end) - second);
  memcpy(out, first, firstLength);
  out[firstLength] = kSeparator;
  memcpy(out + firstLength + 1, second, secondLength);
  // The terminator is not counted in the result: "ab" and "cd" fill 6 bytes and return 5.
  out[firstLength + 1 + secondLength] = 0;
  return firstLength + 1 + secondLength;
}

int WordPair::separatorOf(const char* key, unsigned length) {
  const void* found = memchr(key, kSeparator, length);
  return found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - key);
}

void WordPair::offeredWord(const char* key, unsigned length, bool afterPreviousWord,
                           unsigned* start, unsigned* count) {
  const int separator = separatorOf(key, length);
  // For "ab;cd" the separator is at 2, so the offered word is start 3, count 5 - 1 - 2 = 2 after a
  // previous word, and start 0, count 2 without one. A key ending in its only separator offers an
  // empty word after a previous word.
  if (separator < 0) {
    *start = 0;
    *count = length;
  } else if (afterPreviousWord) {
    *start = static_cast<unsigned>(separator) + 1;
    *count = length - 1 - static_cast<unsigned>(separator);
  } else {
    *start = 0;
    *count = static_cast<unsigned>(separator);
  }
}

}  // namespace kestarinconime
