// SPDX-License-Identifier: Apache-2.0
// The session's recent sentence starts: a ring of the latest kCapacity.
#include "strip/RecentStarts.h"

#include <string.h>

namespace kestarinconime {

// The next slot takes the word; once the ring is full it is the oldest's.
void RecentStarts::remember(const unsigned short* word, int length) {
  if (word == nullptr || length <= 0 || length > kMaxLength) return;
  const int slot = held == 0 ? newest : (newest + 1) % kCapacity;
  memcpy(starts[slot].units, word, sizeof(unsigned short) * length);
  starts[slot].length = length;
  newest = slot;
  if (held < kCapacity) held++;
}

}  // namespace kestarinconime
