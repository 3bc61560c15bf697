// Building and splitting word-pair keys.
#include "storage/WordPair.h"

#include <string.h>

namespace kestarinconime {

bool WordPair::appendKey(const char* first, unsigned firstLength, const char* second,
                         unsigned secondLength, myString& key) {
  const unsigned wanted = key.length() + firstLength + 1 + secondLength;
  key.append(first, firstLength);
  key.append(kSeparator);
  key.append(second, secondLength);
  return key.length() == wanted;
}

int WordPair::separatorOf(const char* key, unsigned length) {
  const void* found = memchr(key, kSeparator, length);
  return found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - key);
}

void WordPair::offeredWord(const char* key, unsigned length, bool afterPreviousWord,
                           unsigned* start, unsigned* count) {
  const int separator = separatorOf(key, length);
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
