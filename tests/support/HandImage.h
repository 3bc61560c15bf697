// SPDX-License-Identifier: Apache-2.0
// HandImage: a dictionary image assembled field by field, for what the
// compiler never writes (shared nodes, loops, damaged fields) in the tests
// and the benchmarks. Every field is written with the image format's own
// encoding (dictionary/ImageFormat.h), so the bytes are what the compiler
// would write for the same fields.
#ifndef KESTARIN_TESTS_SUPPORT_HANDIMAGE_H
#define KESTARIN_TESTS_SUPPORT_HANDIMAGE_H

#include <vector>

namespace kestarin_test {

class HandImage {
 public:
  // Current offset: where the next node or entry starts.
  int offset() const { return static_cast<int>(m_bytes.size()); }
  // A node's child count (0 to 255).
  void node(int childCount);
  // An entry with a one-byte character, or escaped when character > 0xFE;
  // the frequency byte follows only on a terminal entry.
  void entry(int character, bool terminal, int childAddress, int frequency = 0);
  // A raw byte, scrambled with its offset (for damaged fields and padding).
  void byte(int value);
  // Overwrites the three address bytes of the entry whose flags start at
  // flagsOffset (kept terminal flag), for forward references.
  void patchAddress(int flagsOffset, int address);
  std::vector<unsigned char>& bytes() { return m_bytes; }

 private:
  std::vector<unsigned char> m_bytes;
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_SUPPORT_HANDIMAGE_H
