// SPDX-License-Identifier: Apache-2.0
// Depth-first listing of a dictionary image, with the checks that make it
// safe on a damaged file.
#include "dictionary/DictionaryDecoder.h"

#include <stdio.h>

#include "dictionary/ImageChecker.h"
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
  // The verdict is the check's, so that dump and the dictionaries agree on
  // what an image is; the walk below lists the words up to where it can.
  const ImageCheckResult check = ImageChecker::check(image, length);
  if (!walk(image, length, words, error) || !check.passed) {
    char text[200];
    ImageChecker::describe(check, length, text, sizeof text);
    *error = check.passed ? *error : std::string(text);
    return false;
  }
  return true;
}

// Bounded as the check bounds its walk: more entries than the image has
// room for means a cycle or shared nodes that multiply the paths. A node
// named by several entries is listed under each of them, as the searches
// see it.
bool DictionaryDecoder::walk(const unsigned char* image, int length,
                             std::vector<DecodedWord>* words, std::string* error) {
  UnicodeHelper helper;
  const int walkLimit = length / kMinEntryBytes;
  int walked = 0;
  std::vector<unsigned short> word;
  std::vector<Frame> stack;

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
    if (++walked > walkLimit) {
      *error = offsetError("the paths from the root reach more than %d entries (nodes shared or "
                           "cyclic), found at offset %d",
                           walkLimit, entryStart);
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
    if (depth + 1 >= static_cast<size_t>(kMaxCompiledWordLength)) {
      *error = offsetError("the entry at offset %d leads to depth %d, deeper than the longest word",
                           entryStart, static_cast<int>(depth) + 1);
      return false;
    }
    int count = decodeImageNodeCount(image, length, address);
    stack.push_back(Frame{address + 1, count, depth + 1});
  }
  return true;
}

}  // namespace kestarinconime
