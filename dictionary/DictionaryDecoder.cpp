// SPDX-License-Identifier: Apache-2.0
// Depth-first listing of a dictionary image, with the checks that make it
// safe on a damaged file.
#include "dictionary/DictionaryDecoder.h"

#include <stdio.h>

#include "dictionary/ImageFormat.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

namespace {

// One node being listed: where its next entry starts, how many entries are
// left, and how many characters of the current word lie above it.
struct Frame {
  int cursor;
  int remaining;
  size_t depth;
};

std::string offsetError(const char* format, int a, int b) {
  char text[160];
  snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

bool DictionaryDecoder::decode(const unsigned char* image, int length,
                               std::vector<DecodedWord>* words, std::string* error) {
  if (image == nullptr || length <= 0) {
    *error = "empty image";
    return false;
  }
  UnicodeHelper helper;
  std::vector<bool> visited(static_cast<size_t>(length), false);
  std::vector<unsigned short> word;
  std::vector<Frame> stack;

  visited[0] = true;
  int rootCount = decodeImageNodeCount(image, length, 0);
  stack.push_back(Frame{1, rootCount, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.remaining == 0) {
      stack.pop_back();
      continue;
    }
    frame.remaining--;
    const int entryStart = frame.cursor;
    ImageEntry entry;
    const int pos = decodeImageEntryChecked(image, length, entryStart, &entry);
    if (pos < 0) {
      *error = offsetError("the entry at offset %d runs past the end of the image (%d bytes)",
                           entryStart, length);
      return false;
    }
    const int character = entry.character;
    const bool terminal = entry.terminal;
    const int address = entry.address;
    const int frequency = entry.frequency;
    frame.cursor = pos;
    const size_t depth = frame.depth;
    word.resize(depth);
    word.push_back(static_cast<unsigned short>(helper.Ansi1256ToUnicode(character)));
    if (terminal) words->push_back(DecodedWord{word, frequency});
    if (address == 0) continue;
    if (address >= length) {
      *error = offsetError("the entry at offset %d names child offset %d, outside the image",
                           entryStart, address);
      return false;
    }
    if (visited[static_cast<size_t>(address)]) {
      *error = offsetError("the entry at offset %d names node %d, which is reached twice",
                           entryStart, address);
      return false;
    }
    visited[static_cast<size_t>(address)] = true;
    int count = decodeImageNodeCount(image, length, address);
    stack.push_back(Frame{address + 1, count, depth + 1});
  }
  return true;
}

}  // namespace kestarinconime
