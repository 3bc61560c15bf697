// SPDX-License-Identifier: Apache-2.0
// RecentStarts: the words that began the session's last kCapacity
// sentences, newest first, for the strip's sentence-start level. A user who
// has just begun sentences with a word often begins the next ones with it
// too (a list of "Failed to ..." messages, a run of "Please ..." lines),
// which the counts of all sentence starts learned over months cannot show.
// A fixed ring, memory only: a new session starts empty. Allocates nothing.
#ifndef KESTARINCONIME_STRIP_RECENTSTARTS_H
#define KESTARINCONIME_STRIP_RECENTSTARTS_H

#include "strip/RecentWords.h"

namespace kestarinconime {

class RecentStarts {
 public:
  static const int kCapacity = 32;
  // Longer words are not remembered (as in RecentWords).
  static const int kMaxLength = RecentWords::kMaxLength;

  struct Start {
    unsigned short units[kMaxLength];
    int length;
  };

  RecentStarts() : newest(0), held(0) {}

  // Records word[0 .. length-1] (lower-case units) as the first word of the
  // latest sentence; the oldest start leaves a full ring. An empty or too
  // long word is not recorded.
  void remember(const unsigned short* word, int length);

  // The starts held, at most kCapacity; age 0 is the latest sentence's.
  int count() const { return held; }
  const Start& start(int age) const { return starts[(newest - age + kCapacity) % kCapacity]; }

 private:
  Start starts[kCapacity];
  int newest;  // slot of age 0 once one is held
  int held;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STRIP_RECENTSTARTS_H
