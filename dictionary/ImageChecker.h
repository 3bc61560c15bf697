// SPDX-License-Identifier: Apache-2.0
// ImageChecker: the structural check of a dictionary image, run once when a
// dictionary opens it. An image that passes is one the searches may walk
// without checking each byte: every node reachable from the root lies whole
// inside the image, no node holds a character twice, no path is longer
// than the longest word an image can hold, and a walk over every path from
// the root decodes no more entries than the image has room for (so the
// addresses form no cycle and no shared-node lattice that multiplies the
// paths). Every image that DictionaryCompiler writes passes.
#ifndef KESTARINCONIME_DICTIONARY_IMAGECHECKER_H
#define KESTARINCONIME_DICTIONARY_IMAGECHECKER_H

#include <stddef.h>

namespace kestarinconime {

// What the check found first, and where.
enum class ImageFault {
  kNone,
  kEmpty,              // no byte at all
  kEntryPastEnd,       // an entry at offset runs past the end of the image
  kChildOutside,       // the entry at offset names child detail, outside the image
  kRepeatedCharacter,  // the node at offset holds character detail twice
  kTooDeep,            // the entry at offset leads deeper than the longest word
  kWalkTooLong,        // the paths from the root decode more than detail entries
};

// The outcome of one check, and what the fast walks may rely on.
struct ImageCheckResult {
  bool passed;
  ImageFault fault;
  int offset;  // where the fault lies (see ImageFault)
  int detail;  // the value the fault names (see ImageFault)
  // Whether some reachable entry holds the apostrophe, which a search
  // passes over without using up a typed position.
  bool hasApostrophe;
  // Whether the entries of every node stand in order of the best frequency
  // found at or below them, highest first, as the compiler writes them; a
  // walk may then skip the rest of a node once one entry cannot rank.
  bool sortedByBest;
};

class ImageChecker {
 public:
  // Checks image[0 .. length-1]; reads no byte outside it, allocates
  // nothing and uses a fixed amount of stack, whatever the image size
  // (about 9 KiB: 64 bytes for each of up to 128 nodes on the path, 1 KiB
  // to compare escaped characters). Its work is bounded by the image
  // length: the walk decodes at most length / 4 entries, and a node with
  // characters above 0xFF is read once more to compare those.
  static ImageCheckResult check(const unsigned char* image, int length);

  // Writes one line (no newline) saying what a failed check found, for
  // example "the entry at offset 12 runs past the end of the image (14
  // bytes)", into text (size bytes, always zero-terminated when size > 0).
  // For a passed check it writes "no fault".
  static void describe(const ImageCheckResult& result, int length, char* text, size_t size);
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_DICTIONARY_IMAGECHECKER_H
