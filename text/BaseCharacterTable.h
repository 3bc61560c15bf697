// SPDX-License-Identifier: Apache-2.0
// The base-character table: for each code point U+0000 to U+04FF, the first
// code point of its Unicode decomposition (one step), or the code point itself.
// Case folding in UnicodeHelper asks it whether a character is drawn from an
// ASCII letter. The source is generated; see tools/basetable/GenBaseTable.cpp.
#ifndef KESTARINCONIME_TEXT_BASECHARACTERTABLE_H
#define KESTARINCONIME_TEXT_BASECHARACTERTABLE_H

namespace kestarinconime {

// Number of entries: code points 0x000 to 0x4FF. Higher code points are
// their own base character and have no entry.
const int kBaseCharacterTableSize = 0x500;

extern const unsigned short kBaseCharacterTable[kBaseCharacterTableSize];

}  // namespace kestarinconime

#endif  // KESTARINCONIME_TEXT_BASECHARACTERTABLE_H
