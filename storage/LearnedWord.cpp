// SPDX-License-Identifier: Apache-2.0
// The word rule of the learned pairs and triples: UTF-16 to lower-case code
// page bytes and back.
#include "storage/LearnedWord.h"

namespace kestarinconime {

namespace {

// The Arabic combining marks (harakat, tanween, shadda, sukun, maddah,
// hamza above and below, the other marks up to U+065F, and the superscript
// alef), which words lose on their way into a key.
bool isCombiningMark(unsigned short unit) {
  return (unit >= 0x064B && unit <= 0x065F) || unit == 0x0670;
}

}  // namespace

// ";" separates the words of a pair key and "*" "?" are the tree's
// wildcards.
int LearnedWord::keyByte(unsigned short unit) {
  unsigned short lowered = unicode.toAnsiAndLowerCase(unit);
  if (lowered == 0 || lowered > 0xFF) return -1;
  if (lowered == ';' || lowered == '*' || lowered == '?') return -1;
  // A mapped Arabic letter comes back as itself; any other byte must stand
  // for itself, not for one of the letters (U+00E1 would read as lam).
  bool mappedLetter = unicode.UnicodeToAnsi1256(unit) != unit;
  if (!mappedLetter && unicode.Ansi1256ToUnicode(lowered) != lowered) return -1;
  return lowered;
}

// The length is checked before any unit is read, so a huge word costs
// nothing.
LearnedWord::Conversion LearnedWord::convert(const unsigned short* units, int count, char* out,
                                             unsigned* length) {
  *length = 0;
  out[0] = 0;
  if (count < 0) count = 0;
  if (!fits(count)) return kTooLong;
  unsigned kept = 0;
  for (int i = 0; i < count; i++) {
    if (isCombiningMark(units[i])) continue;
    int byte = keyByte(units[i]);
    if (byte < 0) {
      out[0] = 0;
      return kOutsideAlphabet;
    }
    out[kept++] = static_cast<char>(byte);
  }
  out[kept] = 0;
  if (kept == 0 && count > 0) return kOnlyMarks;
  *length = kept;
  return kConverted;
}

void LearnedWord::toUnits(const char* bytes, unsigned length, unsigned short* out) {
  for (unsigned i = 0; i < length; i++) {
    out[i] = static_cast<unsigned short>(
        unicode.Ansi1256ToUnicode(static_cast<unsigned char>(bytes[i])));
  }
  out[length] = 0;
}

}  // namespace kestarinconime
