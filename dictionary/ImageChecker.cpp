// SPDX-License-Identifier: Apache-2.0
// The structural check of a dictionary image: one depth-first walk over
// every path from the root, with a stack of fixed size.
#include "dictionary/ImageChecker.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>

#include "dictionary/ImageFormat.h"
#include "platform/Assert.h"

namespace kestarinconime {

namespace {

// One node on the walk's path: where it starts, where its next entry
// starts and how many are left; the best frequency of its entries walked so
// far and of the entry before (INT_MAX before the first); the frequency of
// the entry whose child is being walked (-1 when it is not terminal); the
// one-byte characters met so far, and whether its escaped characters have
// been compared.
struct Frame {
  int start;
  int cursor;
  int remaining;
  int nodeBest;
  int previousBest;
  int pendingBest;
  bool escapesChecked;
  bool fits;  // the node lies inside the image even at the largest entry size
  uint64_t seen[4];
};

ImageCheckResult failure(ImageFault fault, int offset, int detail) {
  return ImageCheckResult{false, fault, offset, detail, false, false};
}

void enter(Frame* frame, const unsigned char* image, int length, int pos) {
  const int n = decodeImageNodeCount(image, length, pos);
  const bool fits =
      static_cast<long long>(pos) + 1 + static_cast<long long>(kMaxEntryBytes) * n <= length;
  *frame = Frame{pos, pos + 1, n, -1, INT_MAX, -1, false, fits, {0, 0, 0, 0}};
}

// Compares the characters above 0xFF of the node at pos with one another
// (the walk's bitmap holds only the characters below 0x100). Entries are
// read up to the first that does not fit; the walk reports that one. A
// node holds at most 255 of them, so the comparisons stay bounded.
bool escapedCharactersDistinct(const unsigned char* image, int length, int pos,
                               ImageCheckResult* fault) {
  const int n = decodeImageNodeCount(image, length, pos);
  int wide[kMaxNodeEntries];
  int count = 0;
  int cursor = pos + 1;
  for (int i = 0; i < n; i++) {
    ImageEntry entry;
    cursor = decodeImageEntryChecked(image, length, cursor, &entry);
    if (cursor < 0) break;
    if (entry.character <= 0xFF) continue;
    for (int k = 0; k < count; k++) {
      if (wide[k] == entry.character) {
        *fault = failure(ImageFault::kRepeatedCharacter, pos, entry.character);
        return false;
      }
    }
    KESTARIN_ASSERT(count < kMaxNodeEntries);
    wide[count++] = entry.character;
  }
  return true;
}

// Folds the best frequency of an entry just finished into its node; an
// entry whose best exceeds the one before it breaks the order.
inline void finishEntry(Frame* frame, int best, bool* unsorted) {
  *unsorted |= best > frame->previousBest;
  frame->previousBest = best;
  frame->nodeBest = best > frame->nodeBest ? best : frame->nodeBest;
}

}  // namespace

ImageCheckResult ImageChecker::check(const unsigned char* image, int length) {
  if (image == nullptr || length <= 0) return failure(ImageFault::kEmpty, 0, 0);
  // Every entry takes at least kMinEntryBytes, so a tree of nodes that do
  // not overlap has fewer entries than that; a walk over more paths meets
  // some node twice.
  const int walkLimit = length / kMinEntryBytes;
  int walked = 0;
  Frame path[kMaxCompiledWordLength];
  bool hasApostrophe = false;
  bool unsorted = false;

  int depth = 0;
  enter(&path[0], image, length, 0);
  for (;;) {
    Frame* frame = &path[depth];
    // The node's entries up to the next one with a child, or to its end,
    // with the frame's fields in locals until the walk leaves it.
    int child = 0;
    int cursor = frame->cursor;
    int remaining = frame->remaining;
    int nodeBest = frame->nodeBest;
    int previousBest = frame->previousBest;
    const bool fits = frame->fits;
    while (remaining > 0) {
      remaining--;
      const int at = cursor;
      ImageEntry entry;
      cursor = fits ? decodeImageEntry(image, at, &entry)
                    : decodeImageEntryChecked(image, length, at, &entry);
      if (cursor < 0) return failure(ImageFault::kEntryPastEnd, at, 0);
      const int c = entry.character;
      if (c <= 0xFF) {
        const uint64_t bit = uint64_t(1) << (c & 63);
        if (frame->seen[c >> 6] & bit) {
          return failure(ImageFault::kRepeatedCharacter, frame->start, c);
        }
        frame->seen[c >> 6] |= bit;
      } else if (!frame->escapesChecked) {
        frame->escapesChecked = true;
        ImageCheckResult fault;
        if (!escapedCharactersDistinct(image, length, frame->start, &fault)) return fault;
      }
      hasApostrophe |= c == '\'';
      if (++walked > walkLimit) return failure(ImageFault::kWalkTooLong, at, walkLimit);
      const int own = entry.terminal ? entry.frequency : -1;
      if (entry.address == 0) {
        unsorted |= own > previousBest;
        previousBest = own;
        nodeBest = own > nodeBest ? own : nodeBest;
        continue;
      }
      if (entry.address >= length) {
        return failure(ImageFault::kChildOutside, at, entry.address);
      }
      if (depth + 1 >= kMaxCompiledWordLength) {
        return failure(ImageFault::kTooDeep, at, depth + 1);
      }
      frame->pendingBest = own;
      child = entry.address;
      break;
    }
    frame->cursor = cursor;
    frame->remaining = remaining;
    frame->nodeBest = nodeBest;
    frame->previousBest = previousBest;
    if (child != 0) {
      KESTARIN_ASSERT(depth + 1 < kMaxCompiledWordLength);
      depth++;
      enter(&path[depth], image, length, child);
      continue;
    }
    // The node is done: its best completes the parent's entry.
    if (depth == 0) break;
    const int best = frame->nodeBest;
    depth--;
    Frame* parent = &path[depth];
    finishEntry(parent, parent->pendingBest > best ? parent->pendingBest : best, &unsorted);
  }
  return ImageCheckResult{true, ImageFault::kNone, 0, 0, hasApostrophe, !unsorted};
}

void ImageChecker::describe(const ImageCheckResult& result, int length, char* text,
                            size_t size) {
  if (text == nullptr || size == 0) return;
  switch (result.fault) {
    case ImageFault::kNone:
      snprintf(text, size, "no fault");
      break;
    case ImageFault::kEmpty:
      snprintf(text, size, "the image is empty");
      break;
    case ImageFault::kEntryPastEnd:
      snprintf(text, size, "the entry at offset %d runs past the end of the image (%d bytes)",
               result.offset, length);
      break;
    case ImageFault::kChildOutside:
      snprintf(text, size, "the entry at offset %d names child offset %d, outside the image",
               result.offset, result.detail);
      break;
    case ImageFault::kRepeatedCharacter:
      snprintf(text, size, "the node at offset %d holds character 0x%X twice", result.offset,
               static_cast<unsigned int>(result.detail));
      break;
    case ImageFault::kTooDeep:
      snprintf(text, size,
               "the entry at offset %d leads to depth %d, deeper than the longest word (%d)",
               result.offset, result.detail, kMaxCompiledWordLength);
      break;
    case ImageFault::kWalkTooLong:
      snprintf(text, size,
               "the paths from the root reach more than %d entries (nodes shared or cyclic), "
               "found at offset %d",
               result.detail, result.offset);
      break;
  }
}

}  // namespace kestarinconime
