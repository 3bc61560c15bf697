// SPDX-License-Identifier: Apache-2.0
// The top-word walk and the word lookup over a dictionary image.
#include "strip/ImageWords.h"

#include "dictionary/StaticWordDictionary.h"

namespace kestarinconime {

namespace {

// Whether listed word a (frequency fa, walk order oa) ranks after b.
bool ranksAfter(int fa, int la, int oa, int fb, int lb, int ob) {
  if (fa != fb) return fa < fb;
  if (la != lb) return la > lb;
  return oa > ob;
}

}  // namespace

ImageWords::ImageWords() : image(nullptr), imageLength(0), wordCount(0) {}

// The heap keeps the word that ranks last at index 0, so that a new word is
// compared with one word only: a new word sifts up from the end while the
// heap fills, and then replaces the root and sifts down.
void ImageWords::offer(const unsigned short* path, int length, int frequency, int order) {
  if (frequency <= 0 || length <= 0) return;
  int slot;
  if (wordCount < kMaxTopWords) {
    slot = wordCount++;
    while (slot > 0) {
      int parent = (slot - 1) / 2;
      if (!ranksAfter(frequency, length, order, words[parent].frequency, words[parent].length,
                      orders[parent]))
        break;
      words[slot] = words[parent];
      orders[slot] = orders[parent];
      slot = parent;
    }
  } else {
    if (!ranksAfter(words[0].frequency, words[0].length, orders[0], frequency, length, order))
      return;
    slot = 0;
    for (;;) {
      int child = 2 * slot + 1;
      if (child >= wordCount) break;
      if (child + 1 < wordCount &&
          ranksAfter(words[child + 1].frequency, words[child + 1].length, orders[child + 1],
                     words[child].frequency, words[child].length, orders[child]))
        child++;
      if (!ranksAfter(words[child].frequency, words[child].length, orders[child], frequency,
                      length, order))
        break;
      words[slot] = words[child];
      orders[slot] = orders[child];
      slot = child;
    }
  }
  for (int i = 0; i < length; i++) words[slot].units[i] = path[i];
  words[slot].units[length] = 0;
  words[slot].length = length;
  words[slot].frequency = frequency;
  orders[slot] = order;
}

// Depth-first over the image with an explicit stack of (next entry, entries
// left) per depth; every decoded entry takes one unit of the budget.
int ImageWords::build(const unsigned char* imageBytes, int length) {
  image = imageBytes;
  imageLength = length < 0 ? 0 : length;
  wordCount = 0;
  if (image == nullptr || imageLength == 0) return 0;
  long long budget = kEntryBudgetBase + static_cast<long long>(kEntryBudgetPerByte) * imageLength;
  struct Level {
    int pos;
    int left;
  };
  Level stack[kMaxCompiledWordLength];
  unsigned short path[kMaxCompiledWordLength];
  int depth = 0;
  int count = decodeImageNodeCount(image, imageLength, 0);
  if (count <= 0) return 0;
  stack[0].pos = 1;
  stack[0].left = count;
  int order = 0;
  while (depth >= 0 && budget > 0) {
    Level& level = stack[depth];
    if (level.left <= 0) {
      depth--;
      continue;
    }
    ImageEntry entry;
    int next = decodeImageEntryChecked(image, imageLength, level.pos, &entry);
    budget--;
    if (next < 0) {
      level.left = 0;
      continue;
    }
    level.pos = next;
    level.left--;
    path[depth] = static_cast<unsigned short>(helper.Ansi1256ToUnicode(entry.character) & 0xFFFF);
    if (entry.terminal) offer(path, depth + 1, entry.frequency, order++);
    if (entry.address != 0 && depth + 1 < kMaxCompiledWordLength) {
      int childCount = decodeImageNodeCount(image, imageLength, entry.address);
      if (childCount > 0) {
        depth++;
        stack[depth].pos = entry.address + 1;
        stack[depth].left = childCount;
      }
    }
  }
  // Sort the heap in place: repeatedly move the last-ranking word to the end.
  for (int end = wordCount - 1; end > 0; end--) {
    Word top = words[0];
    int topOrder = orders[0];
    Word moved = words[end];
    int movedOrder = orders[end];
    int slot = 0;
    for (;;) {
      int child = 2 * slot + 1;
      if (child >= end) break;
      if (child + 1 < end &&
          ranksAfter(words[child + 1].frequency, words[child + 1].length, orders[child + 1],
                     words[child].frequency, words[child].length, orders[child]))
        child++;
      if (!ranksAfter(words[child].frequency, words[child].length, orders[child],
                      moved.frequency, moved.length, movedOrder))
        break;
      words[slot] = words[child];
      orders[slot] = orders[child];
      slot = child;
    }
    words[slot] = moved;
    orders[slot] = movedOrder;
    words[end] = top;
    orders[end] = topOrder;
  }
  return wordCount;
}

int ImageWords::frequency(const unsigned short* word, int length) const {
  if (image == nullptr || word == nullptr || length <= 0 || length > kMaxCompiledWordLength)
    return 0;
  int pos = 0;
  for (int i = 0; i < length; i++) {
    int character = helper.UnicodeToAnsi1256(helper.toLowerCase(word[i]));
    int count = decodeImageNodeCount(image, imageLength, pos);
    if (count <= 0) return 0;
    int p = pos + 1;
    bool found = false;
    for (int e = 0; e < count; e++) {
      ImageEntry entry;
      int next = decodeImageEntryChecked(image, imageLength, p, &entry);
      if (next < 0) return 0;
      p = next;
      if (entry.character != character) continue;
      if (i == length - 1) return entry.terminal ? entry.frequency : 0;
      if (entry.address == 0) return 0;
      pos = entry.address;
      found = true;
      break;
    }
    if (!found) return 0;
  }
  return 0;
}

}  // namespace kestarinconime
