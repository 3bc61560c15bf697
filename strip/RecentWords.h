// SPDX-License-Identifier: Apache-2.0
// RecentWords: the words committed lately in this session, with how often,
// for the strip's cache level (a word the user has just used is likely to
// come again soon, whatever the words before it). A fixed table of at most
// kCapacity distinct words; when it is full, the least recently committed
// word makes room. Memory only: a new session starts empty. Allocates
// nothing.
#ifndef KESTARINCONIME_STRIP_RECENTWORDS_H
#define KESTARINCONIME_STRIP_RECENTWORDS_H

namespace kestarinconime {

class RecentWords {
 public:
  static const int kCapacity = 256;
  // Longer words are not remembered.
  static const int kMaxLength = 48;

  struct Entry {
    unsigned short units[kMaxLength];
    int length;
    int count;
    long long last;  // the commit number it was last seen at
  };

  RecentWords() : entryCount(0), commits(0), total(0) {}

  // Counts word[0 .. length-1] (lower-case units) once more.
  void remember(const unsigned short* word, int length);

  // The words held, in no particular order, and the sum of their counts.
  int count() const { return entryCount; }
  const Entry& entry(int i) const { return entries[i]; }
  long long totalCount() const { return total; }

 private:
  Entry entries[kCapacity];
  int entryCount;
  long long commits;
  long long total;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STRIP_RECENTWORDS_H
