// SPDX-License-Identifier: Apache-2.0
// A dictionary image assembled field by field (HandImage.h).
#include "support/HandImage.h"

#include <stddef.h>

#include "dictionary/ImageFormat.h"

namespace kestarin_test {

using kestarinconime::descrambleImageByte;
using kestarinconime::kImageTerminalFlag;

// Builds the image in one growing vector whose bytes are scrambled by their offset. A field is
// therefore encoded for the position it will keep, and bytes cannot be moved afterwards without
// encoding them again.
void HandImage::byte(int value) {
  size_t q = m_bytes.size();
  m_bytes.push_back(kestarinconime::scrambleImageByte(static_cast<unsigned int>(value), q));
}

void HandImage::node(int childCount) { byte(childCount); }

void HandImage::entry(int character, bool terminal, int childAddress, int frequency) {
  // A frequency passed for a non-terminal entry is dropped to 0.
  kestarinconime::ImageEntry entry{character, terminal, childAddress, terminal ? frequency : 0};
  size_t q = m_bytes.size();
  // The room must exist before encoding, which writes in place from q.
  m_bytes.resize(q + static_cast<size_t>(kestarinconime::imageEntrySize(character, terminal)));
  kestarinconime::encodeImageEntry(m_bytes.data(), q, entry);
}

void HandImage::patchAddress(int flagsOffset, int address) {
  // Flags and address are encoded together, so the terminal flag is read back first.
  bool terminal =
      (descrambleImageByte(m_bytes[flagsOffset], flagsOffset) & kImageTerminalFlag) != 0;
  kestarinconime::encodeImageFlagsAndAddress(m_bytes.data(), static_cast<size_t>(flagsOffset),
                                             terminal, address);
}

}  // namespace kestarin_test
