// The structural check of a dictionary image: one depth-first walk over
// every path from the root, with a stack of fixed size.
#include "dictionary/ImageChecker.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "dictionary/ImageFormat.h"

namespace kestarinconime {

namespace {

// One node on the walk's path: where its next entry starts, how many
// entries are left, the best frequency of the entries walked so far and of
// the entry before, and the frequency of the entry whose child is being
// walked (-1 when it is not terminal).
struct Frame {
  int cursor;
  int remaining;
  int nodeBest;
  int previousBest;
  int pendingBest;
  bool first;
};

ImageCheckResult failure(ImageFault fault, int offset, int detail) {
  return ImageCheckResult{false, fault, offset, detail, false, false};
}

// The checks of one node taken before the walk enters it: every entry lies
// inside the image, every child address too, no character stands twice,
// and no child lies deeper than the longest word. Counts the entries into
// *walked and fails once they pass walkLimit. seen is a cleared bitmap of
// 65536 bits, left cleared.
bool checkNode(const unsigned char* image, int length, int pos, int depth, int walkLimit,
               long long* walked, uint64_t* seen, bool* hasApostrophe, ImageCheckResult* fault) {
  const int n = decodeImageNodeCount(image, length, pos);
  int characters[kMaxNodeEntries];
  int cursor = pos + 1;
  int taken = 0;
  bool ok = true;
  for (int i = 0; i < n && ok; i++) {
    ImageEntry entry;
    const int next = decodeImageEntryChecked(image, length, cursor, &entry);
    if (next < 0) {
      *fault = failure(ImageFault::kEntryPastEnd, cursor, 0);
      ok = false;
      break;
    }
    const int c = entry.character;
    if ((seen[c >> 6] >> (c & 63)) & 1) {
      *fault = failure(ImageFault::kRepeatedCharacter, pos, c);
      ok = false;
      break;
    }
    seen[c >> 6] |= uint64_t(1) << (c & 63);
    characters[taken++] = c;
    if (entry.address != 0 && entry.address >= length) {
      *fault = failure(ImageFault::kChildOutside, cursor, entry.address);
      ok = false;
    } else if (entry.address != 0 && depth + 1 >= kMaxCompiledWordLength) {
      *fault = failure(ImageFault::kTooDeep, cursor, depth + 1);
      ok = false;
    } else if (++*walked > walkLimit) {
      *fault = failure(ImageFault::kWalkTooLong, cursor, walkLimit);
      ok = false;
    }
    if (c == '\'') *hasApostrophe = true;
    cursor = next;
  }
  for (int k = 0; k < taken; k++) seen[characters[k] >> 6] = 0;
  return ok;
}

}  // namespace

ImageCheckResult ImageChecker::check(const unsigned char* image, int length) {
  if (image == nullptr || length <= 0) return failure(ImageFault::kEmpty, 0, 0);
  // Every entry takes at least kMinEntryBytes, so a tree of nodes that do
  // not overlap has fewer entries than that; a walk over more paths meets
  // some node twice.
  const int walkLimit = length / kMinEntryBytes;
  long long walked = 0;
  uint64_t seen[65536 / 64];
  memset(seen, 0, sizeof seen);
  Frame path[kMaxCompiledWordLength];
  ImageCheckResult result{true, ImageFault::kNone, 0, 0, false, true};

  if (!checkNode(image, length, 0, 0, walkLimit, &walked, seen, &result.hasApostrophe,
                 &result)) {
    return result;
  }
  int depth = 0;
  path[0] = Frame{1, decodeImageNodeCount(image, length, 0), -1, -1, -1, true};
  // childBest carries a finished node's best frequency up to its parent.
  int childBest = -1;
  bool returning = false;
  for (;;) {
    Frame& frame = path[depth];
    if (returning) {
      // The entry whose child just finished: its best is known now.
      returning = false;
      int best = frame.pendingBest > childBest ? frame.pendingBest : childBest;
      if (!frame.first && best > frame.previousBest) result.sortedByBest = false;
      frame.first = false;
      frame.previousBest = best;
      if (best > frame.nodeBest) frame.nodeBest = best;
    }
    if (frame.remaining == 0) {
      childBest = frame.nodeBest;
      if (depth == 0) break;
      depth--;
      returning = true;
      continue;
    }
    frame.remaining--;
    ImageEntry entry;
    frame.cursor = decodeImageEntry(image, frame.cursor, &entry);
    const int own = entry.terminal ? entry.frequency : -1;
    if (entry.address == 0) {
      if (!frame.first && own > frame.previousBest) result.sortedByBest = false;
      frame.first = false;
      frame.previousBest = own;
      if (own > frame.nodeBest) frame.nodeBest = own;
      continue;
    }
    if (!checkNode(image, length, entry.address, depth + 1, walkLimit, &walked, seen,
                   &result.hasApostrophe, &result)) {
      return result;
    }
    frame.pendingBest = own;
    depth++;
    path[depth] = Frame{entry.address + 1, decodeImageNodeCount(image, length, entry.address),
                        -1, -1, -1, true};
  }
  return result;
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
               (unsigned int)result.detail);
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
