// SPDX-License-Identifier: Apache-2.0
// The session's recent words: a linear table, small enough to scan.
#include "strip/RecentWords.h"

#include <string.h>

namespace kestarinconime {

// A word already held is counted; a new one takes a free entry or the one
// seen longest ago, whose count leaves the total.
void RecentWords::remember(const unsigned short* word, int length) {
  if (word == nullptr || length <= 0 || length > kMaxLength) return;
  commits++;
  int oldest = 0;
  for (int i = 0; i < entryCount; i++) {
    Entry& e = entries[i];
    if (e.length == length && memcmp(e.units, word, sizeof(unsigned short) * length) == 0) {
      e.count++;
      e.last = commits;
      total++;
      return;
    }
    if (e.last < entries[oldest].last) oldest = i;
  }
  int slot;
  if (entryCount < kCapacity) {
    slot = entryCount++;
  } else {
    slot = oldest;
    total -= entries[slot].count;
  }
  Entry& e = entries[slot];
  memcpy(e.units, word, sizeof(unsigned short) * length);
  e.length = length;
  e.count = 1;
  e.last = commits;
  total++;
}

}  // namespace kestarinconime
